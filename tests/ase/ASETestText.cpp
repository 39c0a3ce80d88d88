/*
 * Turns small texts into parsed documents or failure messages, and builds the mesh blocks and TGA
 * images that tests feed to the reader. Both parsing paths wrap the text in a token stream;
 * ParseFailure turns a std::runtime_error into its message, and other exceptions pass through.
 */
#include "tests/ase/ASETestText.h"

#include <fstream>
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

// Width and height must not exceed 255, because only the low byte of each is written to the
// header. Texels are given as r, g, b but stored as b, g, r, the order TGA uses.
void WriteTGA(const std::string& path, int width, int height, const std::vector<TPixel>& texels) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width);
  bytes[14] = static_cast<char>(height);
  bytes[16] = 24;
  for (const TPixel& t : texels)
    bytes += {static_cast<char>(t[2]), static_cast<char>(t[1]), static_cast<char>(t[0])};
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace halvane::test
