#include "math/TextCase.h"

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

TEST(TextCaseTest, OnlyTheAsciiLettersFold) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"*Mesh_Vertex", "*MESH_VERTEX", true},
      {"pillars2.ase", "PILLARS2.ASE", true},
      {"", "", true},
      {"*MESH_VERTEX", "*MESH_VERTEXX", false},
      // "@" and "`", "[" and "{" sit 32 apart as the letters do, but are not case pairs.
      {"@", "`", false},
      {"[", "{", false},
      // Bytes above 127 stay as they are whatever the locale (Latin-1 a-umlaut against A-umlaut).
      {"\xe4", "\xc4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(UpperCase("Data\\Textures\\wall_1.tga\xe4@`"), "DATA\\TEXTURES\\WALL_1.TGA\xe4@`");
}

}  // namespace
}  // namespace halvane::test
