/*
 * Copies text byte by byte, writing control bytes as hex escapes.
 */
#include "math/PrintableText.h"

#include <cstdio>

namespace halvane {

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // As signed char, bytes from 0x80 up would compare below 0x20.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0)) {
      // Four characters, such as \x1B, plus the terminating zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace halvane
