// The one process-wide decimal separator that number parsing and formatting
// share: the ASE reader fixes it at its first real number, the script's
// format uses it, and the script tokenizer reads float constants with "."
// whatever it holds.
#pragma once

namespace halvane {

char DecimalSeparator();  // "." until something sets it
void SetDecimalSeparator(char separator);

}  // namespace halvane
