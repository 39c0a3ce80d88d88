// PNG files of decoded pictures, for tools that show what a decoder read
// (halvane-tex --png). The rows are given as GL takes them, bottom row first;
// the file has them top row first, as every image viewer shows a picture.
#pragma once

#include <cstdint>
#include <string>

namespace halvane {

// The bytes of a PNG file of width x height pixels of channels (3: R, G, B;
// 4: R, G, B, A) 8-bit samples, whose rows lie rowBytes apart in rows, the
// bottom row first. False with *error set when libpng fails or memory runs
// out.
bool EncodePNG(uint32_t width, uint32_t height, unsigned channels, const uint8_t* rows, uint64_t rowBytes,
               std::string& bytes, std::string* error);

}  // namespace halvane
