// The 47 built-in functions that give the script language its meaning: the
// statements, operators, loops, rounding, string, format and date functions.
// The registry's constructor, defined beside them, registers them; nothing else needs their classes.
#pragma once

namespace halvane {

class TFuncs;

// Adds the built-ins to funcs in their fixed order, SCRIPT first, copyright last.
void RegisterBuiltinFunctions(TFuncs& funcs);

}  // namespace halvane
