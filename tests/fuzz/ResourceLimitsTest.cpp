// The limits that keep a hostile file or script from exhausting memory: each
// input asks for gigabytes in a few bytes and must fail at once with its
// message (or, for an image, be refused) while inputs just inside the
// limits still load.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ase/ASE.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "tests/support/GLTestContext.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

// The message of the failure the text's document raises, or "" when it loads.
std::string AseFailure(const std::string& text) {
  TTokenStream stream = TTokenStream::FromText(text);
  TASEFile file;
  try {
    file.Parse(stream);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(ResourceLimitsTest, AseListIndicesAndFaceLabels) {
  const std::string face = "*MESH_FACE 16777215: A: 0 B: 0 C: 0 AB: 0 BC: 0 CA: 0 *MESH_SMOOTHING 0\n";
  const std::string padding(40, ' ');
  const struct {
    std::string text;
    std::string failure;
  } cases[] = {
      {"*GEOMOBJECT { *MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 16777216 0 0 0 } } }",
       "Index too large! (Token: \"16777216\")"},
      {"*GEOMOBJECT { *MESH { *MESH_FACE_LIST { *MESH_FACE 2147483647: A: 0 } } }",
       "Index too large! (Token: \"2147483647:\")"},
      {"*MATERIAL_LIST { *MATERIAL 65536 { } }", "Material number too large! (Token: \"65536\")"},
      // Within the index limit, but more entries than the text has bytes: five
      // such objects would need 2.7 GB.
      {Repeat("*GEOMOBJECT { *MESH { *MESH_FACE_LIST { " + face + "} } }\n", 5),
       "Index too large for the file! (Token: \"16777215:\")"},
      {"*GEOMOBJECT { *MESH { *MESH_NORMALS { *MESH_VERTEXNORMAL 4000 0 0 1 } } }",
       "Index too large for the file! (Token: \"4000\")"},
      // Gaps are zero entries; as many entries as the text has bytes still load.
      {"*GEOMOBJECT { *MESH { *MESH_TVERTLIST { *MESH_TVERT 60 0 0 0 } } }" + padding, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(AseFailure(c.text), c.failure);
  }
}

// A header that promises far more pixels than its file holds is refused
// before any pixel memory is allocated.
TEST(ResourceLimitsTest, ImageHeadersPromisingMorePixelsThanTheFileHolds) {
  const std::string dir = TempDir();
  const auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  TTextureImage image;
  // TGA: 65535 x 65535 at 32 bits, four bytes of pixels.
  std::vector<uint8_t> tga(22, 0);
  tga[2] = 2;
  tga[12] = tga[13] = tga[14] = tga[15] = 0xff;
  tga[16] = 32;
  EXPECT_FALSE(DecodeTGA(write("huge.tga", tga), image));
  // BMP: 2^30 x 2^30 at 24 bits.
  std::vector<uint8_t> bmp(60, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[21] = bmp[25] = 0x40;
  bmp[28] = 24;
  EXPECT_FALSE(DecodeBMP(write("huge.bmp", bmp), image));
  // WAL: 2^31 x 2^31 indices.
  std::vector<uint8_t> wal(104, 0);
  wal[35] = wal[39] = 0x80;
  EXPECT_FALSE(DecodeWAL(write("huge.wal", wal), write("palette.pal", std::vector<uint8_t>(768, 7)), image));
  EXPECT_TRUE(image.Data.empty());

  // JPEG: the program's particle picture with its frame header saying
  // 65535 x 65535, which its 3.5 KB cannot hold.
  std::ifstream in(SourceDir() + "/Data/Textures/particle.JPG", std::ios::binary);
  std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(jpeg.size(), 4u);
  size_t frame = 2;
  while (frame + 9 < jpeg.size() &&
         !(jpeg[frame] == 0xff && (jpeg[frame + 1] == 0xc0 || jpeg[frame + 1] == 0xc2)))
    frame += 2 + (jpeg[frame + 2] << 8 | jpeg[frame + 3]);
  ASSERT_LT(frame + 9, jpeg.size()) << "no frame header";
  EXPECT_TRUE(DecodeJPG(write("particle.jpg", jpeg), image));
  for (size_t i = frame + 5; i < frame + 9; ++i) jpeg[i] = 0xff;  // height, then width
  EXPECT_FALSE(DecodeJPG(write("huge.jpg", jpeg), image));
}

class ResourceLimitsScriptTest : public ::testing::Test {
 protected:
  // The run's error message, or "" when it ends normally.
  std::string Run(const std::string& text) {
    TScript script;
    script.SetFunctions(&funcs_);
    script.SetText(text);
    try {
      script.Run();
    } catch (const EScriptError& e) {
      return e.what();
    }
    return "";
  }
  TFuncs funcs_;
};

TEST_F(ResourceLimitsScriptTest, SetArrayWithAHugeSize) {
  const struct {
    const char* text;
    const char* failure;
  } cases[] = {
      {"SetArray(a, STRING, 100000000)", "Runtimeerror: Error creating variant array [Position 1]"},
      {"SetArray(a, STRING, 2097153)", "Runtimeerror: Error creating variant array [Position 1]"},
      {"SetArray(a, FLOAT, 8388609)", "Runtimeerror: Error creating variant array [Position 1]"},
      {"SetArray(a, INTEGER, 65536, 65536)", "Runtimeerror: Error creating variant array [Position 1]"},
      {"SetArray(a, BOOLEAN, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, "
       "2)",
       "Runtimeerror: Error creating variant array [Position 1]"},
      {"SetArray(a, FLOAT, 1); SetArray(a, 2000000000)",
       "Runtimeerror: Error creating variant array [Position 24]"},
      // At the limits: 64 MiB of elements.
      {"SetArray(a, STRING, 2097152); a[2097151] := 'last'", ""},
      {"SetArray(a, INTEGER, 4096, 4096); a[4095, 4095] := 1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), c.failure);
  }
}

TEST_F(ResourceLimitsScriptTest, StringGrownInALoop) {
  const struct {
    const char* text;
    const char* failure;
  } cases[] = {
      {"s := 'ab'; WHILE TRUE DO s := s + s",
       "Runtimeerror: String longer than 1048576 characters [Position 33]"},
      {"s := 'ab'; WHILE TRUE DO insert(s, s, 2)",
       "Runtimeerror: String longer than 1048576 characters [Position 26]"},
      // Exactly at the limit.
      {"s := 'a'; FOR i := 1 TO 20 DO s := s + s; n := 0; IF length(s) <> 1048576 THEN n := 1 div n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), c.failure);
  }
}

// A String array's elements hold their own characters, 64 Mi of them in all: one String of 1 MiB stored in
// each of 2 Mi elements would ask for 2 TiB.
TEST_F(ResourceLimitsScriptTest, CharactersOfAStringArray) {
  const std::string mib = "s := 'a'; FOR i := 1 TO 20 DO s := s + s; ";
  const std::string halfMib = "t := copy(s, 1, 524288); ";
  const std::string fill = "SetArray(a, STRING, 2097152); FOR i := 0 TO 2097151 DO a[i] := s";
  const struct {
    std::string text;
    std::string at;  // the assignment that fails, "" when the run ends normally
  } cases[] = {
      {mib + fill, "a[i] :="},
      // At the limit; an element written again counts once, and the elements a resize drops give their room
      // back.
      {mib + "SetArray(a, STRING, 64); FOR i := 0 TO 63 DO a[i] := s; FOR i := 1 TO 100 DO a[0] := s;"
             " SetArray(a, 1); SetArray(a, 64); FOR i := 1 TO 63 DO a[i] := s",
       ""},
      // Grown at an element, in place once the join is bound: two characters fit, the third does not.
      {mib + halfMib +
           "SetArray(a, STRING, 128); FOR i := 0 TO 126 DO a[i] := t; a[127] := copy(t, 3, 524288);"
           " FOR i := 1 TO 3 DO a[5] := a[5] + 'x'",
       "a[5] :="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), c.at.empty() ? ""
                                        : "Runtimeerror: Out of memory [Position " +
                                              std::to_string(c.text.find(c.at) + 1) + "]");
  }
}

// Every built-in that makes a String stops at the same limit as + and insert: format's widths and precisions
// ask for up to 65535 characters a directive, formatdatetime's letters grow several times over, and copy may
// take from a constant of any length.
TEST_F(ResourceLimitsScriptTest, EveryStringABuiltinMakes) {
  const std::string tooLong = "String longer than 1048576 characters";
  const std::string longConstant = "'" + std::string(MaxStringLength + 1, 'a') + "'";
  // 16 directives of 65535 characters and 16 more characters fill the limit exactly.
  const std::string widths = Repeat("%65535d", 16);
  const std::string values = "1" + Repeat(", 1", 15);
  const struct {
    std::string text;
    std::string failure;
  } cases[] = {
      {"s := format('" + widths + "%65535d', " + values + ", 1)",
       "Runtimeerror: " + tooLong + " [Position 6]"},
      {"s := format('" + Repeat("%.65535d", 17) + "', " + values + ", 1)",
       "Runtimeerror: " + tooLong + " [Position 6]"},
      {"s := format('" + widths + "0123456789abcdefg', " + values + ")",
       "Runtimeerror: " + tooLong + " [Position 6]"},
      {"s := format('" + widths + "0123456789abcdef', " + values +
           "); n := 0;"
           " IF length(s) <> 1048576 THEN n := 1 div n",
       ""},
      {"t := 'c '; FOR i := 1 TO 19 DO t := t + t; s := formatdatetime(t, 0.0)",
       "Runtimeerror: " + tooLong + " [Position 49]"},
      // Plain text as long as a String may be, then one more date.
      {"t := 'x'; FOR i := 1 TO 20 DO t := t + t; s := formatdatetime(t, 0.0); n := 0;"
       " IF length(s) <> 1048576 THEN n := 1 div n; s := formatdatetime(copy(t, 2, 1048576) + 'c', 0.0)",
       "Runtimeerror: " + tooLong + " [Position 128]"},
      {"s := copy(" + longConstant + ", 1, 2000000)", "Runtimeerror: " + tooLong + " [Position 6]"},
      {"s := copy(" + longConstant + ", 2, 2000000); n := 0; IF length(s) <> 1048576 THEN n := 1 div n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    EXPECT_EQ(Run(c.text), c.failure);
  }
}

}  // namespace
}  // namespace halvane::test
