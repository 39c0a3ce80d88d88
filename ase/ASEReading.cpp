// The checks of numbers and list indices shared by the ASE block readers.
#include "ase/ASEReading.h"

#include <stdexcept>

namespace halvane::ase_reading {

// Checks material numbers and list indices read from tokens, and throws a std::runtime_error
// quoting the offending token when a value is out of range. The sub-material lookahead differs: it
// reports a mismatch by rewinding and returning nothing.
int32_t ReadMaterialNumber(std::string_view token) {
  const int32_t number = ReadInteger(token);
  if (number < 0)
    throw std::runtime_error("Negative material number! (Token: \"" + std::string(token) + "\")");
  if (number > MaxMaterialNumber)
    throw std::runtime_error("Material number too large! (Token: \"" + std::string(token) + "\")");
  return number;
}

std::optional<size_t> NextSubMaterialNumber(TTokenStream& stream) {
  const TTokenStream::TMark start = stream.Mark();
  int32_t number = -1;
  try {
    // A token that is not a number leaves number at -1, which the range test below rejects.
    number = ReadInteger(stream.NextToken());
  } catch (const std::runtime_error&) {
  }
  const TTokenStream::TMark afterNumber = stream.Mark();
  // The brace is read only after the number has passed its limits; rewinding to afterNumber hands
  // it back for the block reader.
  if (number >= 0 && number <= MaxMaterialNumber && stream.NextToken() == "{") {
    stream.Rewind(afterNumber);
    return static_cast<size_t>(number);
  }
  stream.Rewind(start);
  return std::nullopt;
}

void FailListIndex(int32_t index, std::string_view shown) {
  if (index < 0) throw std::runtime_error("Negative index! (Token: \"" + std::string(shown) + "\")");
  throw std::runtime_error("Index too large! (Token: \"" + std::string(shown) + "\")");
}

void FailListBudget(std::string_view shown) {
  throw std::runtime_error("Index too large for the file! (Token: \"" + std::string(shown) + "\")");
}

void FailMaterialNesting(size_t number) {
  throw std::runtime_error("Sub-materials nested too deeply! (Token: \"" + std::to_string(number) + "\")");
}

}  // namespace halvane::ase_reading
