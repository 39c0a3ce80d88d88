/*
 * Formats the place PlaceInText finds as a message prefix.
 */
#include "TextPlace.h"

#include "script/ScriptText.h"

namespace halvane {

std::string PlacePrefix(std::string_view file, std::string_view text, int position) {
  std::string prefix(file);
  const TTextPlace place = PlaceInText(text, position);
  if (place.Line > 0) prefix += ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column);
  return prefix + ": ";
}

}  // namespace halvane
