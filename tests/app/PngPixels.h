// Test help: the pixels of a PNG file as the screenshot tests read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

// RGB rows, top row first; empty when the file cannot be read.
std::vector<uint8_t> ReadPng(const std::string& fileName, int& width, int& height);
// The RGB of the pixel at (x, y) counted from the top left; empty when the
// file cannot be read or is smaller.
std::vector<uint8_t> PngPixel(const std::string& fileName, int x, int y);

}  // namespace halvane::test
