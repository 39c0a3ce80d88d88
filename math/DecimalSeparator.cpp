#include "math/DecimalSeparator.h"

namespace halvane {

namespace {
char separator = '.';  // GUI thread only, like everything that reads it
}

char DecimalSeparator() {
  return separator;
}
void SetDecimalSeparator(char value) {
  separator = value;
}

}  // namespace halvane
