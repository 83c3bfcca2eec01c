#pragma once

#include <filesystem>
#include <string>

// What the about picture says besides the product name.
struct TAboutText
{
    std::string version;
    std::string email;
    std::string web;
};

// Draws the skin strip, the three level tiles, the counter digits, the close and minimise
// glyphs and the about picture as PNG files into folder. False when a file cannot be written.
bool WriteQuorrelPictures(const std::filesystem::path& folder, const TAboutText& about);

// Frees the drawing library's font caches, so that leak checkers see a clean exit.
void ReleasePictureCaches();
