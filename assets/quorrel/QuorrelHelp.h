#pragma once

#include <filesystem>

// The help compiler stamps each file with the time of compiling, in the file's header and in
// its #SYSTEM records; this replaces those stamps by zero, so the same pages always give the
// same file. False when the file is not a help file of the expected layout.
bool SettleChmTimestamps(const std::filesystem::path& chm);
