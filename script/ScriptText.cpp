/*
 * Fills message patterns in one left-to-right pass that never rescans inserted text.
 */
#include "script/ScriptText.h"

namespace halvane {

std::string FillMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  text.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Once the arguments run out, further placeholders stay in the text as written.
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

}  // namespace halvane
