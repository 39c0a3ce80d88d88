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

// The registry is made with the built-ins in it; they are registered here, by the library that defines them,
// so that the registry's own code knows nothing of them.
TFuncs::TFuncs() {
  RegisterBuiltinFunctions(*this);
}

bool IsCompilerOnlyName(std::string_view name) {
  return name == "SCRIPT" || name == "SET";
}

}  // namespace halvane
