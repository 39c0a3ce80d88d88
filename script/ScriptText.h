// Text helpers shared by the script engine's modules: filling the engine's message patterns and the ASCII
// upper casing that makes names case-blind.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace halvane {

// Fills a message pattern: each "%s" or "%d" takes the next argument, in order. The engine's messages are
// fixed English texts with such placeholders; arguments are given already as text.
std::string FillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// Upper case of the ASCII letters only; other bytes stay as they are.
std::string UpperCase(std::string_view text);

}  // namespace halvane
