// The media generator's parts: the game's images and music, the program's icon, and the
// viewers' sample files.
#pragma once

#include <string>

// Writes the twelve TGA images into dir (which must exist); false on a write failure.
bool write_images(const std::string &dir);

// Writes the XM music module to path; false on a write failure.
bool write_music(const std::string &path);

// Writes the program's icon, size x size pixels, as a PNG to path; false on a write failure.
bool write_icon(int size, const std::string &path);

// Writes the sample FMP map (tools/mkmedia/samples.h) to path; false on a write failure.
bool write_sample_map(const std::string &path);

// Writes the sample 3DS mesh (tools/mkmedia/samples.h) to path; false on a write failure.
bool write_sample_mesh(const std::string &path);
