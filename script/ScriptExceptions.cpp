/*
 * Builds the texts of the positioned errors, reads the message back out of an exception and raises
 * the exception that stands for a completion value.
 */
#include "script/ScriptExceptions.h"

#include <new>

namespace halvane {

// Detail "Name expected" at position 5 reads "Syntaxerror: Name expected [Position 5]".
ESyntaxError::ESyntaxError(std::string_view detail, int position)
    : EScriptError(FillMessage(SSyntaxError, {detail, std::to_string(position)}), position) {}

ERuntimeError::ERuntimeError(std::string_view detail, int position)
    : EScriptError(FillMessage(SRuntimeError, {detail, std::to_string(position)}), position) {}

std::string MessageOf(const std::exception& error) {
  if (const auto* message = dynamic_cast<const EScriptMessage*>(&error)) return message->Message();
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return SOutOfMemory;
  return error.what();
}

void RaiseCompletion(TCompletion completion) {
  switch (completion) {
    case TCompletion::Break:
      throw EBreak();
    case TCompletion::Continue:
      throw EContinue();
    case TCompletion::Exit:
    // The function may not return, so even Normal, which callers must not pass, ends in EExit.
    case TCompletion::Normal:
      break;
  }
  throw EExit();
}

}  // namespace halvane
