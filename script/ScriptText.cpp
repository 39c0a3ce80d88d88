/*
 * Fills message patterns in a single pass and works out a line and column from just the text
 * before a position, keeping no state.
 */
#include "script/ScriptText.h"

#include <algorithm>
#include <cstddef>

namespace halvane {

std::string FillMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  text.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Inserted text is not scanned again, and once the arguments run out a placeholder stays as
    // written.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        next != args.end()) {
      text += *next++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

TTextPlace PlaceInText(std::string_view text, int position) {
  if (position < 1) return {};
  const size_t at = static_cast<size_t>(position) - 1;
  const std::string_view before = text.substr(0, std::min(at, text.size()));
  const size_t lineEnd = before.rfind('\n');
  const size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  return {1 + static_cast<int>(std::count(before.begin(), before.end(), '\n')),
          static_cast<int>(at - lineStart) + 1};
}

}  // namespace halvane
