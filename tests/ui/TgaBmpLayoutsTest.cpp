// The TGA and BMP layouts beyond plain 24 bits, on small files built here:
// origins, run-length packets, colour maps and palettes, 16-bit colours and
// alpha, and the checks that keep a hostile header from taking memory or
// writing past the picture.
#include <gtest/gtest.h>

#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

// A TGA header of any type followed by body (ID field, colour map, pixels).
TBytes Tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
           const TBytes& body, uint8_t mapType = 0, uint16_t mapFirst = 0, uint16_t mapLength = 0,
           uint8_t mapBits = 0) {
  TBytes bytes(18, 0);
  bytes[1] = mapType;
  bytes[2] = type;
  PutU16(bytes, 3, mapFirst);
  PutU16(bytes, 5, mapLength);
  bytes[7] = mapBits;
  PutU16(bytes, 12, width);
  PutU16(bytes, 14, height);
  bytes[16] = depth;
  bytes[17] = descriptor;
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

struct TDecoded {
  bool ok = false;
  TTextureImage image;
  std::string error;
};

TDecoded DecodeTgaBytes(const TBytes& bytes) {
  TDecoded result;
  result.ok = DecodeTGA(WriteFile(TempDir(), "t.tga", bytes), result.image, {}, &result.error);
  return result;
}

TDecoded DecodeBmpBytes(const TBytes& bytes) {
  TDecoded result;
  result.ok = DecodeBMP(WriteFile(TempDir(), "t.bmp", bytes), result.image, {}, &result.error);
  return result;
}

// A 2 x 2 picture: top-left, top-right, bottom-left, bottom-right, as B, G, R.
const TBytes kTL = {30, 20, 10}, kTR = {60, 50, 40}, kBL = {90, 80, 70}, kBR = {120, 110, 100};

TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Whatever the corner the file starts from, the rows come out bottom first,
// left to right; run-length packets run on across rows.
TEST(TgaLayouts, EveryOriginAndPacketingGivesTheSameRows) {
  const TBytes expected = {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60};
  const struct {
    const char* name;
    uint8_t type, descriptor;
    TBytes body;
  } cases[] = {
      {"bottom left", 2, 0x00, Cat({kBL, kBR, kTL, kTR})},
      {"bottom right", 2, 0x10, Cat({kBR, kBL, kTR, kTL})},
      {"top left", 2, 0x20, Cat({kTL, kTR, kBL, kBR})},
      {"top right", 2, 0x30, Cat({kTR, kTL, kBR, kBL})},
      {"one raw packet over both rows", 10, 0x00, Cat({{0x03}, kBL, kBR, kTL, kTR})},
      {"raw and repeat packets from the top", 10, 0x20, Cat({{0x01}, kTL, kTR, {0x00}, kBL, {0x80}, kBR})},
  };
  for (const auto& c : cases) {
    const TDecoded d = DecodeTgaBytes(Tga(c.type, 2, 2, 24, c.descriptor, c.body));
    ASSERT_TRUE(d.ok) << c.name << ": " << d.error;
    EXPECT_EQ(d.image.Data, expected) << c.name;
    EXPECT_EQ(d.image.BitsPerPixel, 24) << c.name;
  }
  TBytes withId = Tga(2, 2, 2, 24, 0, Cat({{'I', 'D', '!'}, kBL, kBR, kTL, kTR}));
  withId[0] = 3;
  EXPECT_EQ(DecodeTgaBytes(withId).image.Data, expected);
}

TEST(TgaLayouts, RunLengthDataIsCheckedAgainstThePicture) {
  // A repeat packet of 128 pixels for a picture of 4 fills it and stops.
  const TDecoded cut = DecodeTgaBytes(Tga(10, 2, 2, 24, 0, Cat({{0xFF}, kTL})));
  ASSERT_TRUE(cut.ok) << cut.error;
  EXPECT_EQ(cut.image.Data, (TBytes{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));

  const struct {
    const char* name;
    TBytes bytes;
    const char* error;
  } refused[] = {
      {"data ends inside a raw packet", Tga(10, 2, 2, 24, 0, Cat({{0x03}, kTL, kTR})),
       "the file holds fewer pixels than its header says"},
      {"data ends before the last packet", Tga(10, 2, 2, 24, 0, Cat({{0x82}, kTL, {0x00}})),
       "the file holds fewer pixels than its header says"},
      {"16384 x 4096 in 200 bytes", Tga(10, 16384, 4096, 32, 0, TBytes(200, 0xFF)),
       "the picture claims more pixels than its file can hold"},
  };
  for (const auto& c : refused) {
    const TDecoded d = DecodeTgaBytes(c.bytes);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_EQ(d.error, c.error) << c.name;
    EXPECT_TRUE(d.image.Data.empty()) << c.name;
  }
}

// 16-bit colours are A1 R5 G5 B5; the attribute bit is alpha only when the
// descriptor counts attribute bits. Grey of 16 bits is grey then alpha.
// Colour-map indices count from the map's first entry.
TEST(TgaLayouts, SixteenBitsGreyAndColourMaps) {
  const TBytes pixels16 = {0x1F, 0x80, 0xE0, 0x03};  // opaque blue, transparent green
  const TDecoded attribute = DecodeTgaBytes(Tga(2, 2, 1, 16, 0x01, pixels16));
  EXPECT_EQ(attribute.image.Data, (TBytes{0, 0, 255, 255, 0, 255, 0, 0}));
  EXPECT_EQ(attribute.image.BitsPerPixel, 32);
  const TDecoded plain = DecodeTgaBytes(Tga(2, 2, 1, 16, 0x00, pixels16));
  EXPECT_EQ(plain.image.Data, (TBytes{0, 0, 255, 0, 255, 0}));
  EXPECT_EQ(plain.image.BitsPerPixel, 24);

  const TDecoded grey = DecodeTgaBytes(Tga(11, 3, 1, 16, 0x08, {0x82, 7, 200}));
  EXPECT_EQ(grey.image.Data, (TBytes{7, 7, 7, 200, 7, 7, 7, 200, 7, 7, 7, 200}));
  EXPECT_EQ(DecodeTgaBytes(Tga(3, 2, 1, 8, 0, {5, 9})).image.Data, (TBytes{5, 5, 5, 9, 9, 9}));

  // Map entries 2 and 3, as B, G, R, A.
  const TBytes map = {1, 2, 3, 4, 5, 6, 7, 8};
  const TDecoded mapped = DecodeTgaBytes(Tga(1, 2, 1, 8, 0x08, Cat({map, {3, 2}}), 1, 2, 2, 32));
  ASSERT_TRUE(mapped.ok) << mapped.error;
  EXPECT_EQ(mapped.image.Data, (TBytes{7, 6, 5, 8, 3, 2, 1, 4}));
  const TDecoded outside = DecodeTgaBytes(Tga(9, 2, 1, 8, 0, Cat({map, {0x81, 1}}), 1, 2, 2, 32));
  EXPECT_FALSE(outside.ok);
  EXPECT_EQ(outside.error, "a pixel names colour 1, outside the colour map (2 to 3)");
}

// A BMP with a 40-byte header; extra goes between it and the pixels
// (palette entries as B, G, R, 0, or masks); rows as stored.
TBytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const TBytes& extra,
           const TBytes& pixels, uint32_t coloursUsed = 0) {
  TBytes bytes(54, 0);
  bytes[0] = 'B', bytes[1] = 'M';
  PutU32(bytes, 10, static_cast<uint32_t>(54 + extra.size()));
  PutU32(bytes, 14, 40);
  PutU32(bytes, 18, static_cast<uint32_t>(width));
  PutU32(bytes, 22, static_cast<uint32_t>(height));
  PutU16(bytes, 26, 1);
  PutU16(bytes, 28, bits);
  PutU32(bytes, 30, compression);
  PutU32(bytes, 46, coloursUsed);
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  PutU32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Four palette colours: index i is (10 i, 10 i + 1, 10 i + 2).
const TBytes kPalette = {2, 1, 0, 0, 12, 11, 10, 0, 22, 21, 20, 0, 32, 31, 30, 0};

TBytes Colours(std::initializer_list<int> indices, size_t paddedTo) {
  TBytes rgb;
  for (int i : indices) rgb.insert(rgb.end(), {uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2)});
  rgb.resize(paddedTo, 0);
  return rgb;
}

TEST(BmpLayouts, PalettesOfOneFourAndEightBits) {
  // 9 pixels of 1 bit cross a byte; rows padded to 4 bytes in the file.
  const TDecoded one = DecodeBmpBytes(Bmp(9, 1, 1, 0, kPalette, {0b10110000, 0b10000000, 0, 0}, 2));
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(one.image.Data, Colours({1, 0, 1, 1, 0, 0, 0, 0, 1}, 28));
  EXPECT_EQ(one.image.BitsPerPixel, 0);
  const TDecoded four = DecodeBmpBytes(Bmp(3, 1, 4, 0, kPalette, {0x32, 0x10, 0, 0}, 4));
  EXPECT_EQ(four.image.Data, Colours({3, 2, 1}, 12));
  // Top-down: the first row stored is the top one.
  const TDecoded eight = DecodeBmpBytes(Bmp(2, -2, 8, 0, kPalette, {1, 2, 0, 0, 3, 0, 0, 0}, 4));
  EXPECT_EQ(eight.image.Data, Cat({Colours({3, 0}, 8), Colours({1, 2}, 8)}));
  const TDecoded bad = DecodeBmpBytes(Bmp(2, 1, 8, 0, kPalette, {1, 4, 0, 0}, 4));
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "a pixel names colour 4 of a palette of 4");
}

TEST(BmpLayouts, RunLengthEscapesAndRunsPastTheRow) {
  // RLE8, 4 x 3: a run of 1, an absolute run of 3 (padded), end of row;
  // a delta of (1, 0) and a run of 6 that goes on into the top row; end.
  const TBytes rle8 = {1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 6, 3, 0, 1};
  const TDecoded d = DecodeBmpBytes(Bmp(4, 3, 8, 1, kPalette, rle8, 4));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.image.Data,
            Cat({Colours({1, 1, 2, 3}, 12), Colours({0, 3, 3, 3}, 12), Colours({3, 3, 3, 0}, 12)}));
  // RLE4, 5 x 1: a run of 3 alternating 2 and 1, an absolute run of 2 (3, 0).
  const TDecoded four = DecodeBmpBytes(Bmp(5, 1, 4, 2, kPalette, {3, 0x21, 0, 3, 0x30, 0x20, 0, 1}, 4));
  ASSERT_TRUE(four.ok) << four.error;
  EXPECT_EQ(four.image.Data, Colours({2, 1, 2, 3, 0}, 16));
  // Runs past the picture's end are dropped; data that stops early fails.
  EXPECT_TRUE(DecodeBmpBytes(Bmp(2, 1, 8, 1, kPalette, {255, 1, 0, 1}, 4)).ok);
  const TDecoded early = DecodeBmpBytes(Bmp(2, 2, 8, 1, kPalette, {2, 1, 0, 0}, 4));
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.error, "the run-length data ends before the picture does");
  const TDecoded huge = DecodeBmpBytes(Bmp(16384, 4096, 8, 1, kPalette, {0, 1}, 4));
  EXPECT_EQ(huge.error, "the picture claims more pixels than its file can hold");
}

TEST(BmpLayouts, SixteenAndThirtyTwoBitsWithMasksAndAlpha) {
  // 5-5-5 by default; 5-6-5 through bit fields.
  const TDecoded rgb555 = DecodeBmpBytes(Bmp(2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}));
  EXPECT_EQ(rgb555.image.Data, (TBytes{255, 0, 0, 0, 0, 255, 0, 0}));
  TBytes masks565(12);
  PutU32(masks565, 0, 0xF800), PutU32(masks565, 4, 0x07E0), PutU32(masks565, 8, 0x001F);
  const TDecoded rgb565 = DecodeBmpBytes(Bmp(2, 1, 16, 3, masks565, {0xE0, 0x07, 0x20, 0x00}));
  EXPECT_EQ(rgb565.image.Data, (TBytes{0, 255, 0, 0, 4, 0, 0, 0}));
  // 32 bits: a fourth byte of 0 everywhere is no alpha; any other is.
  const TDecoded opaque = DecodeBmpBytes(Bmp(1, 1, 32, 0, {}, {1, 2, 3, 0}));
  EXPECT_EQ(opaque.image.Data, (TBytes{3, 2, 1, 0}));
  EXPECT_EQ(opaque.image.BitsPerPixel, 0);
  const TDecoded alpha = DecodeBmpBytes(Bmp(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 7}));
  EXPECT_EQ(alpha.image.Data, (TBytes{3, 2, 1, 0, 6, 5, 4, 7}));
  EXPECT_EQ(alpha.image.BitsPerPixel, 32);
  TBytes broken(12);
  PutU32(broken, 0, 0xF0F0);
  EXPECT_EQ(DecodeBmpBytes(Bmp(1, 1, 16, 3, broken, {0, 0, 0, 0})).error,
            "a BMP colour mask that is not one run of bits within the pixel");
}

// The lowest height has no positive counterpart in 32 bits; it is a height
// of 2^31 rows, and the limits refuse it as such.
TEST(BmpLayouts, LowestHeightIsReportedAsAHeight) {
  const TDecoded d = DecodeBmpBytes(Bmp(3, INT32_MIN, 24, 0, {}, TBytes(12)));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error,
            "the picture is 3 x 2147483648 pixels, larger than the largest texture (16384 pixels a side)");
}

}  // namespace
}  // namespace halvane::test
