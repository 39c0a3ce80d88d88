#include "script/ScriptExceptions.h"

namespace halvane {

ESyntaxError::ESyntaxError(std::string_view detail, int position)
    : EScriptError(FillMessage(SSyntaxError, {detail, std::to_string(position)}), position) {}

ERuntimeError::ERuntimeError(std::string_view detail, int position)
    : EScriptError(FillMessage(SRuntimeError, {detail, std::to_string(position)}), position) {}

}  // namespace halvane
