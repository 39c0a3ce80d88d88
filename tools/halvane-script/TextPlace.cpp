#include "TextPlace.h"

#include <algorithm>
#include <cstddef>

namespace halvane {

std::string PlacePrefix(std::string_view file, std::string_view text, int position) {
  std::string prefix(file);
  prefix += ": ";
  if (position < 1) return prefix;
  const size_t at = static_cast<size_t>(position) - 1;
  const std::string_view before = text.substr(0, std::min(at, text.size()));
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineEnd = before.rfind('\n');
  const size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  prefix.insert(file.size(), ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1));
  return prefix;
}

}  // namespace halvane
