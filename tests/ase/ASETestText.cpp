/*
 * Runs the reader on text held in memory, either passing a failure on or turning it into its
 * message, and wraps mesh text in an object block for it.
 */
#include "tests/ase/ASETestText.h"

#include <stdexcept>

namespace halvane::test {

TASEFile ParseASE(std::string_view text) {
  TASEFile file;
  TTokenStream stream = TTokenStream::FromText(text);
  file.Parse(stream);
  return file;
}

std::string ParseFailure(std::string_view text, TASEFile& file) {
  try {
    TTokenStream stream = TTokenStream::FromText(text);
    // Only std::runtime_error becomes a message; other exceptions leave the helper.
    file.Parse(stream);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

std::string ParseFailure(std::string_view text) {
  TASEFile file;
  return ParseFailure(text, file);
}

std::string GeomObject(std::string_view name, std::string_view meshBody, std::string_view extra) {
  return "*GEOMOBJECT {\n\t*NODE_NAME \"" + std::string(name) + "\"\n\t*MESH {\n" + std::string(meshBody) +
         "\n\t}\n" + std::string(extra) + "\n}\n";
}

}  // namespace halvane::test
