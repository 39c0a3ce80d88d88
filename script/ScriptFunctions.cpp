#include "script/ScriptFunctions.h"

#include "script/ScriptFunctionsInternal.h"

namespace halvane {

void RegisterBuiltinFunctions(TFuncs& funcs) {
  // The groups follow each other in the registry's order, each in its own order.
  RegisterStatementFunctions(funcs);
  RegisterComparisonFunctions(funcs);
  RegisterArithmeticFunctions(funcs);
  RegisterStringFunctions(funcs);
  RegisterFormatFunctions(funcs);
}

}  // namespace halvane
