#pragma once

#include <filesystem>
#include <string>

#include "TClipFile.h"

// The shooter's program folder as the build fills it, and its resources found the way
// the game finds them: backslash names matched without regard to case.
std::filesystem::path ProgramFolder();
std::filesystem::path Resolve(const std::string& name);
TClipFile LoadClip(const std::string& name);
