// ASCII letter case, the one rule for every case-blind name in the engine: model keywords, data and texture
// file names, script names and keywords, the console's line break. Only the 26 letter pairs fold; every other
// byte stays as it is, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equality of two texts with ASCII letter case ignored.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The text with its ASCII letters in upper case.
std::string UpperCase(std::string_view text);

}  // namespace halvane
