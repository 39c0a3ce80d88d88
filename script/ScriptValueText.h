// The texts of script values as a host shows them: Print's line (the console's
// command and halvane-script's) and the file names that host commands take
// as strings.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "script/ScriptVariant.h"

namespace halvane {

// Appends value's text: True or False, the decimal integer, the float in the
// short general form, the string itself, an array's elements in storage
// order as "[a, b, ...]"; an empty value adds nothing.
void AppendValueText(std::string& out, const Variant& value);

// The same text in pieces, each handed to `write` as it is made, for a host
// that writes it out: an array of long shared strings stands for more text
// than memory holds.
void WriteValueText(const Variant& value, const std::function<void(std::string_view)>& write);

// A Boolean, number or string as a string, the text AppendValueText gives;
// any other value raises "Invalid variant type conversion".
std::string VariantToString(const Variant& value);

}  // namespace halvane
