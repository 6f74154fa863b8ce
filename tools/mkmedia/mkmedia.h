// The media generator's parts: the game's images and music, and the program's icon.
#pragma once

#include <string>

// Writes the twelve TGA images into dir (which must exist); false on a write failure.
bool write_images(const std::string &dir);

// Writes the XM music module to path; false on a write failure.
bool write_music(const std::string &path);

// Writes the program's icon, size x size pixels, as a PNG to path; false on a write failure.
bool write_icon(int size, const std::string &path);
