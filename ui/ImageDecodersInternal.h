// What the image decoders share: the size check against the limits, the
// reading of little-endian fields, and the guard that turns every failure inside a decoder (a refused file,
// memory running out, any exception) into that load's false result. Decoder sources only.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "ui/ImageDecoders.h"

namespace halvane::decoding {

// "" when a width x height picture is within the limits, else the reason.
std::string CheckSize(uint64_t width, uint64_t height, const TImageLimits& limits);

// The reasons more than one decoder gives.
inline constexpr const char* kShort = "the file holds fewer pixels than its header says";
inline constexpr const char* kTooManyPixels = "the picture claims more pixels than its file can hold";

// Little-endian fields, as TGA, BMP and WAL files store them.
inline uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A channel of bits bits (1 to 32) widened to 8, rounded to the nearest.
inline uint8_t WidenChannel(uint32_t value, unsigned bits) {
  const uint64_t top = (uint64_t{1} << bits) - 1;
  return static_cast<uint8_t>((value * uint64_t{255} + top / 2) / top);
}

// Turns the rows of pixels upside down in place (rowBytes bytes a row).
void FlipRows(std::vector<uint8_t>& pixels, uint64_t rowBytes, uint64_t rows);

// Runs decode, which returns "" on success or the reason it refused the
// file. On any failure Data is emptied, the reason goes to *error, and false
// is returned; no exception leaves.
template <class Decode>
bool Guarded(TTextureImage& image, std::string* error, Decode&& decode) {
  std::string reason;
  try {
    reason = decode();
  } catch (const std::bad_alloc&) {
    reason = "not enough memory for the picture";
  } catch (const std::exception& failure) {
    reason = failure.what();
  }
  if (reason.empty()) return true;
  image.Data.clear();
  image.Data.shrink_to_fit();
  if (error != nullptr) *error = std::move(reason);
  return false;
}

}  // namespace halvane::decoding
