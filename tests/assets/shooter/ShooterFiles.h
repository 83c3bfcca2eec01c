#pragma once

#include "TClipFile.h"

#include <filesystem>
#include <string>
#include <vector>

// The shooter's program folder as the build fills it, and its resources found the way
// the game finds them: backslash names matched without regard to case.
std::filesystem::path ProgramFolder();
std::filesystem::path Resolve(const std::string& name);
TClipFile LoadClip(const std::string& name);
// Every clip file name the game asks for, spelt as the game spells it.
std::vector<std::string> ShooterClipNames();
