// Reading the committed data files for the asset tests: whole files, the
// case-insensitive lookup the engine does for texture names, and a decoded
// JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

using TBytes = std::vector<uint8_t>;

// The repository's Data/ folder, with a trailing separator.
std::string DataDir();

// The whole file, or an empty vector when it cannot be read.
TBytes ReadBytes(const std::string& fileName);

// The entry of folder whose name equals name ignoring ASCII case, or an empty
// string when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name);

uint32_t LittleEndian16(const TBytes& bytes, size_t offset);
uint32_t LittleEndian32(const TBytes& bytes, size_t offset);

struct TDecodedJPEG {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};
// False when libjpeg cannot decode the file.
bool DecodeJPEG(const std::string& fileName, TDecodedJPEG& out);

}  // namespace halvane::test
