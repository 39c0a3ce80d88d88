// Text helpers shared by the script engine's modules: filling the engine's message patterns, and (from the
// math module, which every module shares) the ASCII upper casing that makes names case-blind.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "math/TextCase.h"

namespace halvane {

// Fills a message pattern: each "%s" or "%d" takes the next argument, in order. The engine's messages are
// fixed English texts with such placeholders; arguments are given already as text.
std::string FillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace halvane
