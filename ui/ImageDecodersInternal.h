// What the image decoders share: the size check against the limits and the
// guard that turns every failure inside a decoder (a refused file, memory
// running out, any exception) into that load's false result. Decoder
// sources only.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "ui/ImageDecoders.h"

namespace halvane::decoding {

// "" when a width x height picture is within the limits, else the reason.
std::string CheckSize(uint64_t width, uint64_t height, const TImageLimits& limits);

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
