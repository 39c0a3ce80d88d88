// The committed pictures in the forms the loaders accept: every TGA, BMP and
// JPEG under Data/Textures and Data/UI by its header; the font grid's layout
// and row order; the console background dim and the particle black outside
// its glow, since both are added onto the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/assets/DataFiles.h"

namespace halvane::test {
namespace {

struct TSize {
  uint32_t width = 0, height = 0, bits = 0;
};

bool PowerOfTwo(uint32_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// The loader takes exactly this header start: no ID field, no colour map,
// uncompressed true colour, zero origin.
TSize CheckTGA(const TBytes& b) {
  const TBytes required = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_GE(b.size(), 18u);
  if (b.size() < 18) return {};
  EXPECT_TRUE(std::equal(required.begin(), required.end(), b.begin()));
  const TSize size{LittleEndian16(b, 12), LittleEndian16(b, 14), b[16]};
  EXPECT_TRUE(size.bits == 24 || size.bits == 32) << size.bits;
  EXPECT_EQ(b.size(), 18 + size_t(size.width) * size.height * size.bits / 8);
  return size;
}

// The loader reads the pixels right after a 40-byte info header and does
// not skip row padding, so rows must need none.
TSize CheckBMP(const TBytes& b) {
  EXPECT_GE(b.size(), 54u);
  if (b.size() < 54) return {};
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(LittleEndian32(b, 10), 54u) << "pixel data offset";
  EXPECT_EQ(LittleEndian32(b, 14), 40u) << "info header size";
  const TSize size{LittleEndian32(b, 18), LittleEndian32(b, 22), LittleEndian16(b, 28)};
  EXPECT_GT(int32_t(size.height), 0) << "a negative height means top-down rows";
  EXPECT_EQ(size.bits, 24u);
  EXPECT_EQ(LittleEndian32(b, 30), 0u) << "compression";
  EXPECT_EQ(LittleEndian32(b, 46), 0u) << "colours used";
  EXPECT_EQ(size.width * 3 % 4, 0u) << "rows would be padded";
  EXPECT_GE(b.size(), 54 + size_t(size.width) * size.height * 3);
  return size;
}

// Baseline: the first frame header is SOF0, 8 bits, three components.
TSize CheckJPEG(const TBytes& b) {
  EXPECT_TRUE(b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8) << "no JPEG signature";
  size_t at = 2;
  while (at + 9 < b.size() && b[at] == 0xFF) {
    const uint8_t marker = b[at + 1];
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      EXPECT_EQ(marker, 0xC0) << "not a baseline JPEG";
      EXPECT_EQ(b[at + 4], 8) << "sample precision";
      EXPECT_EQ(b[at + 9], 3) << "components";
      return {uint32_t(b[at + 7]) << 8 | b[at + 8], uint32_t(b[at + 5]) << 8 | b[at + 6], 24};
    }
    at += 2 + length;
  }
  ADD_FAILURE() << "no frame header";
  return {};
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

TEST(DataImages, EveryPictureHasAHeaderItsLoaderAccepts) {
  int checked = 0;
  for (const char* folder : {"Textures", "UI"}) {
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + folder)) {
      const std::string path = entry.path().string();
      const std::string ext = Upper(entry.path().extension().string());
      SCOPED_TRACE(path);
      const TBytes bytes = ReadBytes(path);
      TSize size;
      if (ext == ".TGA") {
        size = CheckTGA(bytes);
      } else if (ext == ".BMP") {
        size = CheckBMP(bytes);
      } else if (ext == ".JPG") {
        size = CheckJPEG(bytes);
        TDecodedJPEG decoded;
        ASSERT_TRUE(DecodeJPEG(path, decoded));
        EXPECT_EQ(uint32_t(decoded.width), size.width);
        EXPECT_EQ(uint32_t(decoded.height), size.height);
      } else {
        ADD_FAILURE() << "no loader reads " << ext;
        continue;
      }
      EXPECT_TRUE(PowerOfTwo(size.width) && PowerOfTwo(size.height)) << size.width << "x" << size.height;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(DataImages, TheFixedFilesExistUnderTheirNames) {
  // The program names these itself; the model names the rest.
  for (const char* name : {"Textures/particle.JPG", "UI/font.TGA", "UI/conback.JPG"})
    EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() + name)) << name;
}

// The font picture as the engine sees it: a TGA stores the bottom row
// first, and glyph g's cell is column g mod 16, row g div 16 from the top.
class FontGrid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = ReadBytes(DataDir() + "UI/font.TGA");
    size_ = bytes_.size() >= 18 ? TSize{LittleEndian16(bytes_, 12), LittleEndian16(bytes_, 14), bytes_[16]}
                                : TSize{};
  }
  void SetUp() override {
    ASSERT_EQ(size_.bits, 32u);
    ASSERT_EQ(size_.width, size_.height);
    ASSERT_TRUE(size_.width == 256 || size_.width == 512) << size_.width;
    ASSERT_EQ(bytes_.size(), 18 + size_t(size_.width) * size_.height * 4);
  }
  static int Cell() { return int(size_.width / 16); }
  // Pixel (x, y) of glyph g's cell, y from the cell's top: B, G, R, A.
  static const uint8_t* Pixel(int glyph, int x, int y) {
    const int column = glyph % 16 * Cell() + x;
    const int rowFromTop = glyph / 16 * Cell() + y;
    const size_t fileRow = size_.height - 1 - size_t(rowFromTop);
    return &bytes_[18 + (fileRow * size_.width + size_t(column)) * 4];
  }
  static int Alpha(int glyph, int x, int y) { return Pixel(glyph, x, y)[3]; }
  static long Coverage(int glyph, int fromRow, int toRow) {
    long sum = 0;
    for (int y = fromRow; y < toRow; ++y)
      for (int x = 0; x < Cell(); ++x) sum += Alpha(glyph, x, y);
    return sum;
  }
  static long Coverage(int glyph) { return Coverage(glyph, 0, Cell()); }

  static TBytes bytes_;
  static TSize size_;
};

TBytes FontGrid::bytes_;
TSize FontGrid::size_;

int GlyphOf(char c, int set) {
  return c - 32 + 128 * set;
}

TEST_F(FontGrid, IsWhiteWithCoverageInAlpha) {
  for (size_t i = 18; i + 3 < bytes_.size(); i += 4)
    ASSERT_TRUE(bytes_[i] == 255 && bytes_[i + 1] == 255 && bytes_[i + 2] == 255) << "pixel " << (i - 18) / 4;
}

TEST_F(FontGrid, HoldsEveryPrintableCharacterInBothSets) {
  for (const int set : {0, 1}) {
    EXPECT_EQ(Coverage(GlyphOf(' ', set)), 0) << "space of set " << set;
    for (char c = '!'; c <= '~'; ++c)
      EXPECT_GT(Coverage(GlyphOf(c, set)), 0) << "'" << c << "' of set " << set;
  }
  // Set 1 is another style: the same letters, not the same pixels.
  long regular = 0, second = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    regular += Coverage(GlyphOf(c, 0));
    second += Coverage(GlyphOf(c, 1));
  }
  EXPECT_NE(regular, second);
}

TEST_F(FontGrid, KeepsEachCellsBorderClear) {
  // Linear filtering at a quad's edge samples the neighbouring cell.
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int i = 0; i < Cell(); ++i) {
      for (const auto& [x, y] :
           {std::pair{i, 0}, std::pair{i, Cell() - 1}, std::pair{0, i}, std::pair{Cell() - 1, i}})
        ASSERT_EQ(Alpha(glyph, x, y), 0) << "glyph " << glyph << " at " << x << ", " << y;
    }
  }
}

TEST_F(FontGrid, StandsUprightInTheEnginesRowOrder) {
  const int half = Cell() / 2;
  for (const int set : {0, 1}) {
    // An underscore and a full stop sit low, a caret and a quote high.
    for (const char low : {'_', '.', ','})
      EXPECT_GT(Coverage(GlyphOf(low, set), half, Cell()), Coverage(GlyphOf(low, set), 0, half)) << low;
    for (const char high : {'^', '\'', '"'})
      EXPECT_GT(Coverage(GlyphOf(high, set), 0, half), Coverage(GlyphOf(high, set), half, Cell())) << high;
  }
}

TEST(DataImages, ConsoleBackgroundStaysDimUnderAdditiveBlending) {
  TDecodedJPEG picture;
  ASSERT_TRUE(DecodeJPEG(DataDir() + "UI/conback.JPG", picture));
  double sum = 0;
  int brightest = 0;
  for (const uint8_t v : picture.rgb) {
    sum += v;
    brightest = std::max(brightest, int(v));
  }
  EXPECT_LT(sum / double(picture.rgb.size()), 48.0) << "white text over it would wash out";
  EXPECT_LT(brightest, 192);
  EXPECT_GT(brightest, 16) << "an empty background shows nothing";
}

TEST(DataImages, ParticleGlowsOrangeInTheMiddleAndIsBlackAtTheEdges) {
  TDecodedJPEG picture;
  ASSERT_TRUE(DecodeJPEG(DataDir() + "Textures/particle.JPG", picture));
  const int w = picture.width, h = picture.height;
  const auto at = [&](int x, int y, int channel) {
    return int(picture.rgb[(size_t(y) * w + x) * 3 + channel]);
  };
  // An orange core: thirty particles added together must not burn white.
  EXPECT_GT(at(w / 2, h / 2, 0), 200);
  EXPECT_GT(at(w / 2, h / 2, 1), 100);
  EXPECT_LT(at(w / 2, h / 2, 1), at(w / 2, h / 2, 0));
  EXPECT_LT(at(w / 2, h / 2, 2), at(w / 2, h / 2, 1) / 2);
  // Any light at the rim would show the quad's outline.
  for (int i = 0; i < w; ++i)
    for (int channel = 0; channel < 3; ++channel) {
      ASSERT_LE(at(i, 0, channel), 4);
      ASSERT_LE(at(i, h - 1, channel), 4);
      ASSERT_LE(at(0, i * h / w, channel), 4);
      ASSERT_LE(at(w - 1, i * h / w, channel), 4);
    }
}

}  // namespace
}  // namespace halvane::test
