// Helpers for the ASE reader tests: documents parsed from small texts, and
// the message of the failure a text raises.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ase/ASE.h"

namespace halvane::test {

// Every reader test starts as the process does: no decimal separator chosen.
class ASETest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetDecimalSeparatorChoice(); }
  void TearDown() override { ForgetDecimalSeparatorChoice(); }
};

// The document read from text; a failure propagates.
TASEFile ParseASE(std::string_view text);
// Reads text into file and returns the failure's message, or "" when the
// whole text was read.
std::string ParseFailure(std::string_view text, TASEFile& file);
std::string ParseFailure(std::string_view text);

// One texel or pixel: r, g, b (and a, for pixels read back).
using TPixel = std::vector<uint8_t>;
// An uncompressed 24-bit TGA of width x height texels (r, g, b each) given
// bottom row first.
void WriteTGA(const std::string& path, int width, int height, const std::vector<TPixel>& texels);

// A geometry object block with the given mesh body, in the exported layout.
std::string GeomObject(std::string_view name, std::string_view meshBody, std::string_view extra = "");

}  // namespace halvane::test
