// The PNG decoder without GL: pictures of every colour type and depth made
// by libpng in the test, files cut or damaged in each part, and the PNG
// fixtures against their TGA twins.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

// Rows go bottom row first, as in a TGA: the picture's top row comes last.
TEST(DecodePNG, EveryColourTypeBecomesRgbOrRgbaRowsBottomFirst) {
  const TBytes palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const struct {
    const char* name;
    TPngPicture picture;
    int bits;
    TBytes expected;
  } cases[] = {
      {"grey 8",
       {2, 2, 0, 8, false, {10, 20, 30, 40}, {}, {}},
       24,
       {30, 30, 30, 40, 40, 40, 10, 10, 10, 20, 20, 20}},
      {"grey 1", {8, 1, 0, 1, false, {0xA0}, {}, {}}, 24, {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0,
                                                           0,   0,   0,   0, 0, 0, 0,   0,   0,   0, 0, 0}},
      {"grey 8 with a transparent grey",
       {2, 1, 0, 8, false, {10, 20}, {}, {0, 20}},
       32,
       {10, 10, 10, 255, 20, 20, 20, 0}},
      {"grey and alpha",
       {2, 1, 4, 8, false, {10, 100, 20, 200}, {}, {}},
       32,
       {10, 10, 10, 100, 20, 20, 20, 200}},
      {"palette of 4 bits", {3, 1, 3, 4, false, {0x12, 0x00}, palette, {}}, 24, {4, 5, 6, 7, 8, 9, 1, 2, 3}},
      {"palette with transparency",
       {3, 1, 3, 8, false, {2, 0, 1}, palette, {0, 128}},
       32,
       {7, 8, 9, 255, 1, 2, 3, 0, 4, 5, 6, 128}},
      {"RGB", {1, 2, 2, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}}, 24, {4, 5, 6, 1, 2, 3}},
      {"RGBA", {1, 1, 6, 8, false, {1, 2, 3, 4}, {}, {}}, 32, {1, 2, 3, 4}},
      {"RGB of 16 bits",
       {1, 1, 2, 16, false, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}, {}, {}},
       24,
       {0x12, 0xAB, 0xFF}},
      {"RGBA of 16 bits",
       {1, 1, 6, 16, false, {0, 0, 0x80, 0x00, 0xFF, 0xFF, 0x7F, 0xFF}, {}, {}},
       32,
       {0, 0x80, 0xFF, 0x7F}},
  };
  const std::string dir = TempDir();
  for (const auto& c : cases) {
    TTextureImage image;
    std::string error;
    ASSERT_TRUE(DecodePNG(WriteFile(dir, "case.png", EncodePNG(c.picture)), image, {}, &error))
        << c.name << ": " << error;
    EXPECT_EQ(image.Width, c.picture.width) << c.name;
    EXPECT_EQ(image.Height, c.picture.height) << c.name;
    EXPECT_EQ(image.BitsPerPixel, c.bits) << c.name;
    EXPECT_EQ(image.Data, c.expected) << c.name;
  }
}

TEST(DecodePNG, InterlacedFileGivesTheSamePixels) {
  TPngPicture picture{13, 11, 6, 8, false, TBytes(13 * 11 * 4), {}, {}};
  for (size_t i = 0; i < picture.samples.size(); ++i)
    picture.samples[i] = static_cast<uint8_t>(i * 7 + i / 5);
  const std::string dir = TempDir();
  TTextureImage plain, interlaced;
  ASSERT_TRUE(DecodePNG(WriteFile(dir, "plain.png", EncodePNG(picture)), plain));
  picture.interlaced = true;
  const TBytes bytes = EncodePNG(picture);
  ASSERT_EQ(bytes[28], 1) << "the header says Adam7";
  ASSERT_TRUE(DecodePNG(WriteFile(dir, "interlaced.png", bytes), interlaced));
  EXPECT_EQ(interlaced.Data, plain.Data);
}

// Sets a chunk's CRC again after a change, so that only the change counts.
void FixCrc(TBytes& bytes, size_t chunk) {
  const uint32_t length = static_cast<uint32_t>(bytes[chunk] << 24 | bytes[chunk + 1] << 16 |
                                                bytes[chunk + 2] << 8 | bytes[chunk + 3]);
  const uLong crc = crc32(0, &bytes[chunk + 4], length + 4);
  for (int i = 0; i < 4; ++i) bytes[chunk + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

TEST(DecodePNG, DamagedFilesFailWithLibpngsReason) {
  TPngPicture picture{16, 16, 2, 8, false, TBytes(16 * 16 * 3), {}, {}};
  for (size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = static_cast<uint8_t>(i * 31);
  const TBytes good = EncodePNG(picture);
  TBytes badCrc = good;
  badCrc[20] ^= 1;     // inside the header chunk
  TBytes huge = good;  // 16384 x 16384: within a side, far beyond the pixel budget
  huge[18] = huge[22] = 0x40;
  huge[19] = huge[23] = 0;
  FixCrc(huge, 8);
  TBytes wide = huge;  // 20000 x 16
  wide[18] = 0x4E, wide[19] = 0x20, wide[22] = 0, wide[23] = 16;
  FixCrc(wide, 8);
  const struct {
    const char* name;
    TBytes bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "the file ends before its image does"},
      {"not a PNG", TBytes(100, 'x'), "Not a PNG file"},
      {"cut in half", TBytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
       "the file ends before its image does"},
      {"without its end chunk", TBytes(good.begin(), good.end() - 12), "the file ends before its image does"},
      {"a wrong CRC", badCrc, "CRC error"},
      {"16384 x 16384 in a small file", huge, "more than the 67108864 a texture may have"},
      {"20000 pixels wide", wide, "larger than the largest texture"},
  };
  const std::string dir = TempDir();
  for (const auto& c : cases) {
    TTextureImage image;
    std::string error;
    EXPECT_FALSE(DecodePNG(WriteFile(dir, "bad.png", c.bytes), image, {}, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(image.Data.empty()) << c.name;
  }
}

// The peak of this process's address space in bytes, as the kernel keeps it.
uint64_t AddressSpacePeak() {
  std::ifstream status("/proc/self/status");
  for (std::string field; status >> field;) {
    uint64_t kilobytes = 0;
    if (field == "VmPeak:" && status >> kilobytes) return kilobytes << 10;
  }
  return 0;
}

// Decodes the file in a child process, whose address-space peak starts at what it holds, so that memory
// taken and given back in between still shows. The report is how far the peak rose, then the decoder's error.
TChildReport DecodeInAChild(const std::string& path) {
  return RunInAChild([&] {
    const uint64_t before = AddressSpacePeak();
    TTextureImage image;
    std::string error;
    DecodePNG(path, image, {}, &error);
    return std::to_string(AddressSpacePeak() - before) + "\n" + error;
  });
}

// A hundred bytes whose next chunk claims 2 GiB: libpng reads an ancillary chunk it knows whole into memory
// before it parses it. Every such chunk, and one libpng does not know, fails at the file's end without
// taking that memory first.
TEST(DecodePNG, AChunkClaimingGigabytesFailsWithoutTakingThem) {
  const TBytes good = EncodePNG({4, 4, 2, 8, false, TBytes(4 * 4 * 3, 9), {}, {}});
  const std::string dir = TempDir();
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "prIv"}) {
    TBytes bomb(good.begin(), good.begin() + 33);  // the signature and the header chunk
    bomb.resize(33 + 8 + 64, 'x');
    const uint8_t header[8] = {
        0x7F, 0xFF, 0xFF, 0x00, uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3])};
    std::copy(header, header + 8, bomb.begin() + 33);
    const TChildReport child = DecodeInAChild(WriteFile(dir, "bomb.png", bomb));
    ASSERT_TRUE(child.ended) << type << ": " << child.failure;
    const size_t end = child.text.find('\n');
    const uint64_t peakGrowth = std::stoull(child.text.substr(0, end));
    const std::string error = child.text.substr(end + 1);
    EXPECT_EQ(error, "the file ends before its image does") << type;
    EXPECT_LT(peakGrowth, uint64_t{64} << 20) << type;
  }
}

// A PNG chunk: length, type, data, CRC.
void AppendChunk(TBytes& file, const char* type, const TBytes& data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (24 - 8 * i)));
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  const uLong crc = crc32(0, &file[start], static_cast<uInt>(length + 4));
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
}

// A 4 x 4 grey picture (row y of value 40 y) whose one zlib stream goes on
// with extra zero bytes after the rows, in IDAT chunks of 64 KB.
TBytes PngWithExtraImageData(uint64_t extraBytes, bool interlaced) {
  TBytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(file, "IHDR", {0, 0, 0, 4, 0, 0, 0, 4, 8, 0, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  // Interlaced, the seven passes of a 4 x 4 picture hold rows of 1, 1, 1, 2, 2, 2 and 2 pixels
  // in 1, 1, 1, 1, 2, 2 and 2 rows; each row starts with its filter byte.
  TBytes rows;
  if (interlaced) {
    const int passRows[7] = {1, 1, 1, 1, 2, 2, 2}, passWidth[7] = {1, 1, 1, 2, 2, 2, 2};
    for (int pass = 0; pass < 7; ++pass)
      for (int r = 0; r < passRows[pass]; ++r)
        rows.insert(rows.end(), static_cast<size_t>(passWidth[pass]) + 1, 0);
  } else {
    for (int y = 0; y < 4; ++y)
      rows.insert(rows.end(), {0, uint8_t(40 * y), uint8_t(40 * y), uint8_t(40 * y), uint8_t(40 * y)});
  }
  z_stream zs{};
  deflateInit(&zs, 9);
  TBytes packed(deflateBound(&zs, rows.size() + extraBytes));
  zs.next_out = packed.data();
  zs.avail_out = static_cast<uInt>(packed.size());
  zs.next_in = rows.data();
  zs.avail_in = static_cast<uInt>(rows.size());
  deflate(&zs, Z_NO_FLUSH);
  const TBytes zeros(1 << 20, 0);
  for (uint64_t left = extraBytes; left > 0;) {
    const uint64_t piece = std::min<uint64_t>(left, zeros.size());
    zs.next_in = const_cast<uint8_t*>(zeros.data());
    zs.avail_in = static_cast<uInt>(piece);
    deflate(&zs, Z_NO_FLUSH);
    left -= piece;
  }
  deflate(&zs, Z_FINISH);
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  for (size_t at = 0; at < packed.size(); at += 65536)
    AppendChunk(file, "IDAT",
                TBytes(packed.begin() + static_cast<long>(at),
                       packed.begin() + static_cast<long>(std::min(packed.size(), at + 65536))));
  AppendChunk(file, "IEND", {});
  return file;
}

// The bytes this process has read from files so far, as the kernel counts them.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string field; io >> field;) {
    uint64_t bytes = 0;
    if (field == "rchar:" && io >> bytes) return bytes;
  }
  return 0;
}

// A few bytes may claim gigabytes of image data after the picture's rows:
// the load stops at the last row, with the picture loaded and the rest passed
// over unread, so that its cost follows the picture, not the claim.
TEST(DecodePNG, ImageDataPastTheLastRowIsNotInflated) {
  const std::string dir = TempDir();
  for (const bool interlaced : {false, true}) {
    const TBytes bomb = PngWithExtraImageData(256u << 20, interlaced);  // 256 MiB in about 256 KB
    const std::string path = WriteFile(dir, "bomb.png", bomb);
    const TChildReport child = RunInAChild([&] {
      const uint64_t before = BytesRead();
      TTextureImage image;
      std::string error;
      const bool loaded = DecodePNG(path, image, {}, &error);
      const uint64_t read = BytesRead() - before;
      return std::string(loaded ? "loaded " : error + " ") + std::to_string(read) + " " +
             std::to_string(image.Data.size());
    });
    ASSERT_TRUE(child.ended) << child.failure;
    uint64_t read = 0, size = 0;
    char word[64] = {};
    ASSERT_EQ(std::sscanf(child.text.c_str(), "%63s %lu %lu", word, &read, &size), 3) << child.text;
    EXPECT_STREQ(word, "loaded") << child.text;
    EXPECT_LT(read, bomb.size() / 8) << "bytes read of a file of " << bomb.size();
    EXPECT_EQ(size, 48u);
  }
  TTextureImage image;
  ASSERT_TRUE(DecodePNG(WriteFile(dir, "rows.png", PngWithExtraImageData(1000, false)), image));
  EXPECT_EQ(image.Data, (TBytes{120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120,  //
                                80,  80,  80,  80,  80,  80,  80,  80,  80,  80,  80,  80,   //
                                40,  40,  40,  40,  40,  40,  40,  40,  40,  40,  40,  40,   //
                                0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0}));
  // The chunks after the rows must still end where the file says.
  TBytes cut = PngWithExtraImageData(1 << 20, false);
  cut.resize(cut.size() - 12);
  std::string error;
  EXPECT_FALSE(DecodePNG(WriteFile(dir, "cut.png", cut), image, {}, &error));
  EXPECT_EQ(error, "the file ends before its image does");
}

std::string Fixture(const std::string& name) {
  return FixturesDir() + "/images/tga/pillow/" + name;
}

// The same picture as PNG and as TGA decodes to the same bytes; the grey and
// palette PNG files match what libpng's own conversion to RGBA makes of them.
TEST(PngFixtures, PixelsMatchTheirTgaTwinsAndLibpngsOwnReading) {
  HALVANE_REQUIRE_FIXTURES();
  for (const auto& [png, tga] : {std::pair{"200x32_rgb.png", "200x32_rgb_bl_raw.tga"},
                                 std::pair{"200x32_rgba.png", "200x32_rgba_bl_raw.tga"}}) {
    TTextureImage fromPng, fromTga;
    ASSERT_TRUE(DecodePNG(Fixture(png), fromPng)) << png;
    ASSERT_TRUE(DecodeTGA(Fixture(tga), fromTga)) << tga;
    EXPECT_EQ(fromPng.BitsPerPixel, fromTga.BitsPerPixel) << png;
    EXPECT_EQ(fromPng.Data, fromTga.Data) << png;
  }
  for (const char* name : {"200x32_l.png", "200x32_la.png", "200x32_p.png", "1x1_l.png"}) {
    TTextureImage image;
    ASSERT_TRUE(DecodePNG(Fixture(name), image)) << name;
    TBytes rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPNG(Fixture(name), rgba, w, h)) << name;
    ASSERT_EQ(image.Width, w);
    ASSERT_EQ(image.Height, h);
    const unsigned bytesPerPixel = static_cast<unsigned>(image.BitsPerPixel / 8);
    int mismatches = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (unsigned k = 0; k < bytesPerPixel; ++k)
          mismatches += image.Data[((h - 1 - y) * w + x) * bytesPerPixel + k] != rgba[(y * w + x) * 4 + k];
    EXPECT_EQ(mismatches, 0) << name;
  }
}

}  // namespace
}  // namespace halvane::test
