// The image decoders without GL: generated files for each accept and refuse
// rule, and the real-world image fixtures.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

// Six pixels with distinct channels, in file order B, G, R.
const TBytes kBGR = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// One row of a rule table. The test builds a valid file, lets mutate change it, writes it out and
// compares the decoder's answer with accepted. Each row gets freshly built bytes, so a change
// never carries over to the next row, and the row named "valid" proves that the unchanged file
// loads.
struct TFileCase {
  const char* name;
  // Edits the whole file in place; it may insert bytes or shorten the file as well as overwrite
  // header fields.
  std::function<void(TBytes&)> mutate;
  bool accepted;
};

TEST(DecodeTGA, SwapsToRGBAndKeepsFileRowOrder) {
  const std::string dir = TempDir();
  TTextureImage image;
  ASSERT_TRUE(DecodeTGA(WriteFile(dir, "a.tga", MakeTGA(3, 2, 24, kBGR)), image));
  EXPECT_EQ(image.Width, 3u);
  EXPECT_EQ(image.Height, 2u);
  EXPECT_EQ(image.BitsPerPixel, 24);
  // The first pixel 1, 2, 3 becomes 3, 2, 1 and the pixels keep their places, so the row that is
  // first in the file is also first in Data.
  EXPECT_EQ(image.Data, (TBytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));

  const TBytes bgra = {1, 2, 3, 40, 5, 6, 7, 80};
  // The image from the first decode is passed in again, so its size, depth and pixels must all be
  // replaced rather than added to.
  ASSERT_TRUE(DecodeTGA(WriteFile(dir, "b.tga", MakeTGA(2, 1, 32, bgra)), image));
  EXPECT_EQ(image.BitsPerPixel, 32);
  // Only the first and third byte of a pixel change places; the alpha values 40 and 80 stay
  // fourth.
  EXPECT_EQ(image.Data, (TBytes{3, 2, 1, 40, 7, 6, 5, 80}));
}

TEST(DecodeTGA, HeaderRules) {
  // The rows edit the 18-byte header by offset: 0 is the ID length, 1 the colour-map type, 2 the
  // image type, 5 the map length, 7 the bits of a map entry, 12 and 14 the sides, 16 the pixel
  // depth. What is inserted at 18 lies between header and pixels and must be skipped: two unused
  // map entries of 24 bits are 6 bytes. The 16-bit row needs only 12 of the 18 pixel bytes, so
  // spare bytes at the end are allowed.
  const std::vector<TFileCase> cases = {
      {"valid", [](TBytes&) {}, true},
      {"footer after the pixels", [](TBytes& b) { b.insert(b.end(), 26, 0); }, true},
      {"ID field", [](TBytes& b) { b[0] = 6, b.insert(b.begin() + 18, 6, 'x'); }, true},
      {"ID field longer than the file", [](TBytes& b) { b[0] = 255; }, false},
      {"X and Y origin (a screen position)", [](TBytes& b) { b[8] = 1, b[11] = 1; }, true},
      {"colour map fields without a map", [](TBytes& b) { b[5] = 16; }, true},
      {"unused colour map", [](TBytes& b) { b[1] = 1, b[5] = 2, b[7] = 24, b.insert(b.begin() + 18, 6, 0); },
       true},
      {"colour map cut short", [](TBytes& b) { b[1] = 1, b[5] = 200, b[7] = 24; }, false},
      {"16 bits", [](TBytes& b) { b[16] = 16; }, true},
      {"15 bits", [](TBytes& b) { b[16] = 15; }, true},
      {"12 bits", [](TBytes& b) { b[16] = 12; }, false},
      {"no picture (type 0)", [](TBytes& b) { b[2] = 0; }, false},
      {"Huffman coded (type 32)", [](TBytes& b) { b[2] = 32; }, false},
      {"colour-map type 2", [](TBytes& b) { b[1] = 2; }, false},
      {"colour-mapped without a map", [](TBytes& b) { b[2] = 1, b[16] = 8; }, false},
      {"colour-mapped of 16 bits", [](TBytes& b) { b[1] = 1, b[2] = 1, b[5] = 1, b[7] = 24, b[16] = 16; },
       false},
      {"colour map of 12 bits an entry",
       [](TBytes& b) { b[1] = 1, b[2] = 1, b[5] = 1, b[7] = 12, b[16] = 8; }, false},
      {"greyscale of 24 bits", [](TBytes& b) { b[2] = 3; }, false},
      {"width 0", [](TBytes& b) { PutU16(b, 12, 0); }, false},
      {"height 0", [](TBytes& b) { PutU16(b, 14, 0); }, false},
      {"one pixel byte short", [](TBytes& b) { b.pop_back(); }, false},
      {"header cut at 15 bytes", [](TBytes& b) { b.resize(15); }, false},
      {"65535 x 65535 in 1 KB",
       [](TBytes& b) {
         // At 3 bytes a pixel this header claims about 12.9 GB, more than 32 bits can count, so
         // the size has to be worked out in a wider type before it is compared with the file.
         PutU16(b, 12, 65535);
         PutU16(b, 14, 65535);
         b.resize(1024);
       },
       false},
      {"empty file", [](TBytes& b) { b.clear(); }, false},
  };
  const std::string dir = TempDir();
  for (const TFileCase& c : cases) {
    TBytes bytes = MakeTGA(3, 2, 24, kBGR);
    c.mutate(bytes);
    TTextureImage image;
    std::string error;
    EXPECT_EQ(DecodeTGA(WriteFile(dir, "case.tga", bytes), image, {}, &error), c.accepted) << c.name;
    if (!c.accepted) {
      // A refusal must leave no pixels behind and must give a reason.
      EXPECT_TRUE(image.Data.empty()) << c.name;
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

TEST(DecodeTGA, RefusedHeaderStillSetsTheSize) {
  // 7 x 5 pixels at two bytes each are 70 bytes, so the file is long enough and the depth alone is
  // to blame.
  TBytes bytes = MakeTGA(7, 5, 12, TBytes(70));
  TTextureImage image;
  std::string error;
  EXPECT_FALSE(DecodeTGA(WriteFile(TempDir(), "d12.tga", bytes), image, {}, &error));
  EXPECT_EQ(error, "a TGA of 12 bits, not 15, 16, 24 or 32");
  // The size is stored before the depth is checked, so a caller can still report it after a
  // refusal; the depth itself stays 0.
  EXPECT_EQ(image.Width, 7u);
  EXPECT_EQ(image.Height, 5u);
  EXPECT_EQ(image.BitsPerPixel, 0);
}

TEST(DecodeTGA, ReadOnlyFileLoadsAndMissingFileIsRefused) {
  const std::string path = WriteFile(TempDir(), "ro.tga", MakeTGA(3, 2, 24, kBGR));
  TTextureImage image;
  std::string error;
  // The reason is the system's own text for the failed open, not a message about the format.
  EXPECT_FALSE(DecodeTGA(path + ".missing", image, {}, &error));
  EXPECT_EQ(error, "No such file or directory");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(DecodeTGA(path, image));
}

TEST(DecodeTGA, NameResolvedWithBackslashesAndAnyCase) {
  const std::string dir = TempDir();
  std::filesystem::create_directories(dir + "/Data/UI");
  WriteFile(dir + "/Data/UI", "font.TGA", MakeTGA(3, 2, 24, kBGR));
  TTextureImage image;
  // Folder and file names differ in case from those on disk and the separators are backslashes, so
  // a plain open would miss the file where names are case-sensitive.
  EXPECT_TRUE(DecodeTGA(dir + "\\data\\ui\\FONT.tga", image));
}

// Width 3: each row is 9 bytes of pixels and 3 of padding.
TEST(DecodeBMP, KeepsRowPaddingAndSwapsEveryRow) {
  const TBytes rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
  TTextureImage image;
  ASSERT_TRUE(DecodeBMP(WriteFile(TempDir(), "a.bmp", MakeBMP(3, 2, rgb)), image));
  EXPECT_EQ(image.Width, 3u);
  EXPECT_EQ(image.Height, 2u);
  // A 24-bit BMP leaves the depth at 0, unlike a TGA, so callers cannot take the bytes per pixel
  // from this field.
  EXPECT_EQ(image.BitsPerPixel, 0);
  // Two rows of 12 bytes, 24 in all: 9 of pixels in RGB order, then the 3 padding bytes as they
  // stand in the file. Swapping straight through the block without regard to rows would go wrong
  // from the second row on.
  EXPECT_EQ(image.Data, (TBytes{10, 11, 12, 20, 21, 22, 30, 31, 32, 0, 0, 0,
                                40, 41, 42, 50, 51, 52, 60, 61, 62, 0, 0, 0}));
}

TEST(DecodeBMP, PixelsFollowTheHeaderOffsetAndTopDownRowsAreTurned) {
  const TBytes rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  const std::string dir = TempDir();
  TTextureImage plain, table, topDown;
  ASSERT_TRUE(DecodeBMP(WriteFile(dir, "plain.bmp", MakeBMP(2, 2, rgb)), plain));
  // The extra 1024 bytes stand before the pixels, so this matches the plain picture only if the
  // pixel offset in the header is followed.
  ASSERT_TRUE(DecodeBMP(WriteFile(dir, "table.bmp", MakeBMP(2, 2, rgb, 1024)), table));
  // A negative height means that the top row is stored first. The decoder turns the rows to bottom
  // first and reports the height as positive 2.
  ASSERT_TRUE(DecodeBMP(WriteFile(dir, "topdown.bmp", MakeBMP(2, -2, rgb)), topDown));
  EXPECT_EQ(table.Data, plain.Data);
  EXPECT_EQ(topDown.Data, plain.Data);
  EXPECT_EQ(topDown.Height, 2u);
}

TEST(DecodeBMP, Rules) {
  // The offsets used are 2 for the file size, 10 for the pixel offset, 14 for the header size, 18
  // and 22 for the sides, 26 for the planes, 28 for the depth and 30 for the compression. Changing
  // the depth to 32 still fits: a row of 3 x 4 bytes is 12, the same as 9 bytes plus 3 of padding.
  // The lowest height, 0x80000000, has no positive counterpart in 32 bits, so it cannot be turned
  // into a row count by changing its sign.
  const std::vector<TFileCase> cases = {
      {"valid", [](TBytes&) {}, true},
      {"8 bits with no room for a palette", [](TBytes& b) { PutU16(b, 28, 8); }, false},
      {"32 bits", [](TBytes& b) { PutU16(b, 28, 32); }, true},
      {"12 bits", [](TBytes& b) { PutU16(b, 28, 12); }, false},
      {"2 planes", [](TBytes& b) { PutU16(b, 26, 2); }, false},
      {"JPEG inside", [](TBytes& b) { PutU32(b, 30, 4); }, false},
      {"run-length encoded 24 bits", [](TBytes& b) { PutU32(b, 30, 1); }, false},
      {"header of 20 bytes", [](TBytes& b) { PutU32(b, 14, 20); }, false},
      {"file size beyond the file", [](TBytes& b) { PutU32(b, 2, static_cast<uint32_t>(b.size() + 1)); },
       false},
      {"negative width", [](TBytes& b) { PutU32(b, 18, static_cast<uint32_t>(-3)); }, false},
      {"height 0", [](TBytes& b) { PutU32(b, 22, 0); }, false},
      {"lowest height", [](TBytes& b) { PutU32(b, 22, 0x80000000u); }, false},
      {"pixel block one byte short", [](TBytes& b) { b.pop_back(); }, false},
      {"pixel offset past the file", [](TBytes& b) { PutU32(b, 10, 100000); }, false},
      {"pixel offset inside the header", [](TBytes& b) { PutU32(b, 10, 20); }, false},
      {"65535 x 65535 in 1 KB",
       [](TBytes& b) {
         // Padded rows of 196608 bytes times 65535 rows come to about 12.9 GB, which overflows 32
         // bits; the check against the 1 KB file must not wrap round.
         PutU32(b, 18, 65535);
         PutU32(b, 22, 65535);
         b.resize(1024);
       },
       false},
      {"header cut at 40 bytes", [](TBytes& b) { b.resize(40); }, false},
      {"signature and zero sizes not checked",
       [](TBytes& b) {
         // Neither the two signature letters nor a file size or image size of 0 may cause a
         // refusal; only a file size larger than the file does.
         b[0] = 'X';
         PutU32(b, 2, 0);
         PutU32(b, 34, 0);
       },
       true},
  };
  const std::string dir = TempDir();
  for (const TFileCase& c : cases) {
    TBytes bytes = MakeBMP(3, 2, TBytes(18, 7));
    c.mutate(bytes);
    TTextureImage image;
    EXPECT_EQ(DecodeBMP(WriteFile(dir, "case.bmp", bytes), image), c.accepted) << c.name;
  }
}

TEST(DecodeBMP, ReadOnlyFileLoads) {
  const std::string path = WriteFile(TempDir(), "ro.bmp", MakeBMP(1, 1, {1, 2, 3}));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TTextureImage image;
  EXPECT_TRUE(DecodeBMP(path, image));
}

TEST(DecodeJPG, OpaqueRowsWithTheBottomOfThePictureFirst) {
  // 16 x 16: top half red, bottom half blue.
  TBytes rgb(16 * 16 * 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The input is written top row first, so rows 0 to 7 are red and the rest blue.
      uint8_t* p = &rgb[(y * 16 + x) * 3];
      p[0] = y < 8 ? 255 : 0;
      p[2] = y < 8 ? 0 : 255;
    }
  const std::string path = WriteJPEG(TempDir(), "a.jpg", 16, 16, rgb);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TTextureImage image;
  ASSERT_TRUE(DecodeJPG(path, image));
  EXPECT_EQ(image.Width, 16u);
  EXPECT_EQ(image.Height, 16u);
  EXPECT_EQ(image.BitsPerPixel, 0);
  // Must hold before the loops and pointers below index into the data: four bytes a pixel, without
  // row padding.
  ASSERT_EQ(image.Data.size(), 16u * 16 * 4);
  for (size_t i = 3; i < image.Data.size(); i += 4) ASSERT_EQ(image.Data[i], 255) << i;
  // Row 2 of the decoded data is row 16 - 1 - 2 = 13 of the picture and so blue; row 13 is picture
  // row 2 and red. Both lie well away from the edge between the colours, where compression blurs
  // them, and the limits of 30 and 225 allow for the remaining loss.
  const uint8_t* bottom = &image.Data[(2 * 16 + 5) * 4];
  const uint8_t* top = &image.Data[(13 * 16 + 5) * 4];
  EXPECT_LT(bottom[0], 30);
  EXPECT_GT(bottom[2], 225);
  EXPECT_GT(top[0], 225);
  EXPECT_LT(top[2], 30);
}

TEST(DecodeJPG, BrokenFilesAreRefused) {
  const std::string dir = TempDir();
  TBytes rgb(32 * 32 * 3, 128);
  const std::string good = WriteJPEG(dir, "good.jpg", 32, 32, rgb);
  TBytes bytes;
  {
    std::FILE* f = std::fopen(good.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  TBytes half(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  // Twenty bytes hold the start marker and the beginning of the first segment, but no frame
  // header.
  TBytes header(bytes.begin(), bytes.begin() + 20);
  // A frame header claiming 65500 x 65500 in front of almost nothing.
  TBytes forged = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xDC, 0xFF, 0xDC, 1, 1, 0x11, 0};
  // Zeros fill the file up to 1 KB, so the claimed size is what has to be refused, not an early
  // end of the header.
  forged.resize(1024, 0);
  // The good file with its frame header claiming 65500 x 65500 pixels, for
  // both a baseline and a progressive frame.
  TBytes huge = bytes;
  // FF C0 starts a baseline frame header. Height is at offsets 5 and 6 and width at 7 and 8, high
  // byte first, and 0xFFDC is 65500. The loop bound keeps these offsets inside the vector.
  for (size_t i = 0; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFF;
      huge[i + 6] = huge[i + 8] = 0xDC;
      break;
    }
  // Only the marker code changes to the progressive one; the scan data stays baseline. The claimed
  // size has to be refused before that data matters.
  TBytes hugeProgressive = huge;
  for (size_t i = 0; i + 1 < hugeProgressive.size(); ++i)
    if (hugeProgressive[i] == 0xFF && hugeProgressive[i + 1] == 0xC0) hugeProgressive[i + 1] = 0xC2;
  const std::vector<std::pair<const char*, TBytes>> cases = {{"empty", {}},
                                                             {"not a JPEG", TBytes(100, 'x')},
                                                             {"cut in half", half},
                                                             {"only the start", header},
                                                             {"forged size", forged},
                                                             {"65500 x 65500 baseline", huge},
                                                             {"65500 x 65500 progressive", hugeProgressive}};
  // The image is shared by the cases because only the refusal is checked here.
  TTextureImage image;
  for (const auto& [name, data] : cases)
    EXPECT_FALSE(DecodeJPG(WriteFile(dir, "bad.jpg", data), image)) << name;
  EXPECT_FALSE(DecodeJPG(dir + "/missing.jpg", image));
}

TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The offset of the first marker FF code at or after from, or the size.
size_t FindMarker(const TBytes& bytes, uint8_t code, size_t from = 0) {
  // Looks at raw bytes without following the segment lengths, so the same two bytes inside a
  // segment would match too. In scan data an FF that belongs to the data is followed by 00, so it
  // is not taken for a marker. Stopping one byte early keeps the second read in range.
  for (size_t i = from; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  return bytes.size();
}

// Keeps the first size bytes, or all of them if there are fewer, then adds the tail. With an end
// marker as tail, the file closes properly but lacks data, which libjpeg reports differently from
// a file that just stops.
TBytes Cut(const TBytes& bytes, size_t size, const TBytes& tail = {}) {
  TBytes cut(bytes.begin(), bytes.begin() + static_cast<long>(std::min(size, bytes.size())));
  cut.insert(cut.end(), tail.begin(), tail.end());
  return cut;
}

// Data that libjpeg finds cut short or corrupt is a failure even where
// libjpeg itself only warns and pads the picture with grey; warnings that
// leave every pixel as the file means it are not.
TEST(DecodeJPG, CutOrCorruptDataFailsAndHarmlessWarningsDoNot) {
  const std::string dir = TempDir();
  TBytes rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13);
  const TBytes baseline = ReadBytes(WriteJPEG(dir, "base.jpg", 64, 64, rgb));
  const TBytes progressive = EncodeProgressiveJPEG(64, 64, rgb);
  const TBytes end = {0xFF, 0xD9};
  const size_t scan = FindMarker(baseline, 0xDA);
  // The segment length follows the two marker bytes, high byte first, and counts its own two
  // bytes. A scan header of length 12 therefore puts the scan data at scan + 14.
  const size_t scanData = scan + 2 + (baseline[scan + 2] << 8 | baseline[scan + 3]);
  // The search resumes 2 bytes after the first scan marker; from the marker itself it would find
  // the same one again.
  const size_t secondScan = FindMarker(progressive, 0xDA, FindMarker(progressive, 0xDA) + 2);
  // Keeps the two bytes of the start marker and puts three zeros in front of the next marker.
  // libjpeg skips them with a warning that must not count as damage.
  TBytes strayBytes = Cut(baseline, 2, {0, 0, 0});
  strayBytes.insert(strayBytes.end(), baseline.begin() + 2, baseline.end());

  const struct {
    const char* name;
    TBytes bytes;
    const char* error;  // part of the reason; "" when it loads
  } cases[] = {
      {"baseline", baseline, ""},
      {"progressive", progressive, ""},
      {"stray bytes before a marker", strayBytes, ""},
      {"cut in half, then an end marker", Cut(baseline, baseline.size() / 2, end),
       "premature end of data segment"},
      {"cut in half", Cut(baseline, baseline.size() / 2), "Premature end of JPEG file"},
      {"a scan header and no scan data", Cut(baseline, scanData, end), "premature end of data segment"},
      {"no scan at all", Cut(baseline, scan, end), "missing SOS marker"},
      {"progressive, cut after its first scan", Cut(progressive, secondScan, end),
       "ends before all of its scans"},
  };
  for (const auto& c : cases) {
    TTextureImage image;
    std::string error;
    EXPECT_EQ(DecodeJPG(WriteFile(dir, "case.jpg", c.bytes), image, {}, &error), c.error[0] == 0) << c.name;
    // An empty text is found in any string, so this constrains only the cases that must fail, and
    // only part of libjpeg's message has to match.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    if (c.error[0] != 0) {
      EXPECT_TRUE(image.Data.empty()) << c.name;
    }
  }
}

// A progressive file keeps every coefficient until its last scan; libjpeg's
// own memory limit refuses a picture whose coefficients would not fit,
// before taking any of it. 8192 x 8192 pixels at 4:4:4 need 384 MiB.
TEST(DecodeJPG, ProgressiveFileWithinThePixelBudgetStillMeetsLibjpegsLimit) {
  TBytes bytes = EncodeProgressiveJPEG(16, 16, TBytes(16 * 16 * 3, 90));
  const size_t frame = FindMarker(bytes, 0xC2);
  // FindMarker returns the size when nothing is found, so this also stops the test before the
  // writes below if the encoder made no progressive frame.
  ASSERT_LT(frame + 9, bytes.size());
  // High bytes of height and width; with the zero low bytes set next, each side reads 0x2000 =
  // 8192. That is 67108864 pixels, exactly the default pixel budget, so the picture passes that
  // limit. Three components of 2-byte coefficients then give 67108864 x 6 bytes = 384 MiB.
  bytes[frame + 5] = bytes[frame + 7] = 0x20;  // 8192 high and wide
  bytes[frame + 6] = bytes[frame + 8] = 0x00;
  bytes.resize(bytes.size() + 70000, 0);  // enough file bytes for the pixels-per-byte rule
  TTextureImage image;
  std::string error;
  EXPECT_FALSE(DecodeJPG(WriteFile(TempDir(), "deep.jpg", bytes), image, {}, &error));
  EXPECT_EQ(error, "libjpeg would need more than 256 MiB for the picture");
}

TEST(DecodeWAL, PaletteEntriesInIndexOrderTopRowFirst) {
  const std::string dir = TempDir();
  TBytes palette(768);
  // The values wrap at 256: byte 765 is 5355 mod 256 = 235. The expected bytes for entry 255 are
  // therefore read from the palette instead of being written out.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  const std::string pal = WriteFile(dir, "palette.pal", palette);
  TTextureImage image;
  ASSERT_TRUE(DecodeWAL(WriteFile(dir, "a.wal", MakeWAL(2, 2, {0, 1, 255, 2})), pal, image));
  EXPECT_EQ(image.Width, 2u);
  EXPECT_EQ(image.Height, 2u);
  EXPECT_EQ(image.BitsPerPixel, 0);
  // Index n takes palette bytes 3n to 3n + 2: index 1 gives 21, 28, 35, index 255 the last three
  // bytes and index 2 gives 42, 49, 56. The rows stay in file order, so the top row comes first,
  // opposite to the JPEG decoder.
  const TBytes expected = {0, 7, 14, 21, 28, 35, palette[765], palette[766], palette[767], 42, 49, 56};
  EXPECT_EQ(image.Data, expected);
}

TEST(DecodeWAL, ShortOrMissingFilesFailCleanly) {
  const std::string dir = TempDir();
  const std::string pal = WriteFile(dir, "palette.pal", TBytes(768, 1));
  // A full palette is 256 x 3 = 768 bytes, so this one lacks only the last blue value. It must be
  // refused although the WAL uses only index 3.
  const std::string shortPal = WriteFile(dir, "short.pal", TBytes(767, 1));
  const std::string wal = WriteFile(dir, "a.wal", MakeWAL(4, 4, TBytes(16, 3)));
  // A 4 x 4 picture needs 16 indices and gets 15.
  TBytes shortIndices = MakeWAL(4, 4, TBytes(15, 3));
  TBytes huge = MakeWAL(65535, 65535, {});
  huge.resize(1024);
  const struct {
    const char* name;
    std::string wal;
    std::string palette;
  } cases[] = {
      {"short palette", wal, shortPal},
      {"missing palette", wal, dir + "/none.pal"},
      {"missing WAL", dir + "/none.wal", pal},
      {"header cut at 99 bytes", WriteFile(dir, "h.wal", TBytes(99, 0)), pal},
      {"index block one byte short", WriteFile(dir, "s.wal", shortIndices), pal},
      {"65535 x 65535 in 1 KB", WriteFile(dir, "huge.wal", huge), pal},
  };
  for (const auto& c : cases) {
    TTextureImage image;
    EXPECT_FALSE(DecodeWAL(c.wal, c.palette, image)) << c.name;
    EXPECT_TRUE(image.Data.empty()) << c.name;
  }
  TTextureImage image;
  // Done after the table, so its cases run on ordinary files and only the last decode meets
  // read-only ones.
  ASSERT_EQ(chmod(pal.c_str(), 0444), 0);
  ASSERT_EQ(chmod(wal.c_str(), 0444), 0);
  EXPECT_TRUE(DecodeWAL(wal, pal, image)) << "read-only files load";
}

TEST(DecodeWAL, NoPixelsIsAFailure) {
  const std::string dir = TempDir();
  const std::string pal = WriteFile(dir, "palette.pal", TBytes(768, 1));
  // Sixteen index bytes are present in each file, so a refusal comes from the zero side and not
  // from missing data.
  for (const auto& [width, height] : {std::pair{0u, 0u}, {0u, 4u}, {4u, 0u}}) {
    TTextureImage image;
    std::string error;
    EXPECT_FALSE(
        DecodeWAL(WriteFile(dir, "empty.wal", MakeWAL(width, height, TBytes(16, 3))), pal, image, {}, &error))
        << width << " x " << height;
    EXPECT_NE(error.find("it has none"), std::string::npos) << error;
  }
}

// ---------------------------------------------------------------------------
// Every decoder

struct TDecoderCase {
  const char* name;
  // Writes a width x height picture into dir and returns its path.
  std::function<std::string(const std::string& dir, uint32_t width, uint32_t height)> write;
  // Has the parameters of DecodeTGA and its like, so those go into the table directly; DecodeWAL
  // also wants a palette and needs a wrapper.
  std::function<bool(const std::string& path, TTextureImage&, const TImageLimits&, std::string*)> decode;
};

std::vector<TDecoderCase> Decoders() {
  // Written once, on the first call. Being static, the path can be used by the WAL lambda without
  // a capture and outlives the returned table.
  static const std::string palette = WriteFile(TempDir(), "palette.pal", TBytes(768, 9));
  return {
      {"TGA",
       [](const std::string& dir, uint32_t w, uint32_t h) {
         // The TGA builder takes 16-bit sides, so a test that goes through this table must keep
         // its sizes below 65536.
         return WriteFile(
             dir, "p.tga",
             MakeTGA(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 24, TBytes(w * h * 3, 1)));
       },
       DecodeTGA},
      {"BMP",
       [](const std::string& dir, uint32_t w, uint32_t h) {
         return WriteFile(dir, "p.bmp",
                          MakeBMP(static_cast<int32_t>(w), static_cast<int32_t>(h), TBytes(w * h * 3, 1)));
       },
       DecodeBMP},
      {"JPEG",
       [](const std::string& dir, uint32_t w, uint32_t h) {
         return WriteJPEG(dir, "p.jpg", static_cast<int>(w), static_cast<int>(h), TBytes(w * h * 3, 1));
       },
       DecodeJPG},
      {"PNG",
       [](const std::string& dir, uint32_t w, uint32_t h) {
         // Only the size and the samples are set; the remaining fields keep their defaults, which
         // must suit three one-byte samples a pixel for the sample count to be right.
         TPngPicture picture;
         picture.width = w;
         picture.height = h;
         picture.samples = TBytes(w * h * 3, 1);
         return WriteFile(dir, "p.png", EncodePNG(picture));
       },
       DecodePNG},
      {"WAL",
       [](const std::string& dir, uint32_t w, uint32_t h) {
         return WriteFile(dir, "p.wal", MakeWAL(w, h, TBytes(w * h, 1)));
       },
       [](const std::string& path, TTextureImage& image, const TImageLimits& limits, std::string* error) {
         // Puts the shared palette in second place, where DecodeWAL expects it.
         return DecodeWAL(path, palette, image, limits, error);
       }},
  };
}

// A name that stands for a folder, a FIFO (which would block an open until
// something writes to it) or a device (which never ends) is refused at once.
TEST(ImageDecoders, SpecialFilesAreRefusedWithoutWaiting) {
  const std::string dir = TempDir();
  std::filesystem::create_directory(dir + "/folder");
  // Nothing ever opens the other end, so a decoder that opened the FIFO for reading in the
  // ordinary way would hang the test rather than fail it.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir + "/device");
  // The names carry no extension: the decoders are called directly and must judge by the kind of
  // file alone, with the same words from each.
  const std::pair<const char*, const char*> names[] = {
      {"folder", "a folder, not a file"},
      {"fifo", "a FIFO, not a file"},
      {"device", "a device, not a file"},
      {"missing", "No such file or directory"},
  };
  for (const TDecoderCase& decoder : Decoders()) {
    for (const auto& [name, reason] : names) {
      TTextureImage image;
      std::string error;
      EXPECT_FALSE(decoder.decode(dir + "/" + name, image, {}, &error)) << decoder.name << " " << name;
      EXPECT_EQ(error, reason) << decoder.name << " " << name;
    }
  }
  // The WAL's palette goes through the same check.
  const std::string wal = WriteFile(dir, "a.wal", MakeWAL(1, 1, {0}));
  TTextureImage image;
  std::string error;
  // The WAL itself is good, so only its palette can fail; the prefix in the message says which of
  // the two files was at fault.
  EXPECT_FALSE(DecodeWAL(wal, dir + "/fifo", image, {}, &error));
  EXPECT_EQ(error, "palette: a FIFO, not a file");
}

// The limits hold for every format, before the pixels are read: a side
// beyond the largest texture, or more pixels than the budget.
TEST(ImageDecoders, PicturesBeyondTheLimitsFailWithTheirReason) {
  // A side of at most 64 and at most 1000 pixels, small enough that real files can be written on
  // both sides of each limit.
  const TImageLimits limits{64, 1000};
  // 64 x 15 is 960 pixels and 10 x 64 is 640, so a side of exactly 64 must pass. 65 x 1 and 1 x 65
  // break the side limit while far below the pixel budget, and 40 x 26 = 1040 breaks only the
  // budget, so each reason is tested by itself.
  const struct {
    uint32_t width, height;
    const char* error;  // "" when it loads
  } sizes[] = {
      {64, 15, ""},
      {10, 64, ""},
      {65, 1, "the picture is 65 x 1 pixels, larger than the largest texture (64 pixels a side)"},
      {1, 65, "the picture is 1 x 65 pixels, larger than the largest texture (64 pixels a side)"},
      {40, 26, "the picture is 40 x 26 pixels, more than the 1000 a texture may have"},
  };
  const std::string dir = TempDir();
  for (const TDecoderCase& decoder : Decoders()) {
    for (const auto& size : sizes) {
      TTextureImage image;
      std::string error;
      // The file really holds the pixels it claims, so the limits are the only reason left to
      // refuse it.
      const std::string path = decoder.write(dir, size.width, size.height);
      EXPECT_EQ(decoder.decode(path, image, limits, &error), size.error[0] == 0)
          << decoder.name << " " << size.width << " x " << size.height;
      EXPECT_EQ(error, size.error) << decoder.name;
      EXPECT_EQ(image.Data.empty(), size.error[0] != 0) << decoder.name;
    }
  }
}

// The committed TGA and BMP pictures (the hall's, the font's, the example's)
// decode to the bytes a reader of plain 24 and 32-bit files takes from them:
// the pixels after the header, the first and third byte of each swapped.
TEST(ImageDecoders, BundledPicturesDecodeAsTheirPlainBytes) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() + "/Data")) {
    std::string ext = entry.path().extension().string();
    // The cast matters because tolower is undefined for a negative char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".tga" && ext != ".bmp") continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const TBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TTextureImage image;
    std::string error;
    const bool tga = ext == ".tga";
    ASSERT_TRUE(tga ? DecodeTGA(path, image, {}, &error) : DecodeBMP(path, image, {}, &error)) << error;
    // 18 bytes is a TGA header without ID field or colour map, and 54 is the two plain BMP headers
    // together, 14 + 40. A picture added under Data has to keep to these layouts, uncompressed and
    // with the bottom row first, or this comparison fails.
    const size_t start = tga ? 18 : 54;
    const unsigned bytesPerPixel = tga ? bytes[16] / 8 : 3;
    // Takes as many bytes as the decoder returned, so a footer after the pixels is left out.
    TBytes expected(bytes.begin() + static_cast<long>(start),
                    bytes.begin() + static_cast<long>(start + image.Data.size()));
    // Steps from pixel to pixel across row ends, which suits BMP pictures whose rows need no
    // padding. With 4 bytes a pixel the alpha is stepped over and stays in place.
    for (size_t i = 0; i + 2 < expected.size(); i += bytesPerPixel) std::swap(expected[i], expected[i + 2]);
    EXPECT_EQ(image.Data, expected);
    EXPECT_EQ(image.BitsPerPixel, tga ? static_cast<int32_t>(bytes[16]) : 0);
    ++checked;
  }
  // Guards against passing without testing anything, for instance when the folder is empty.
  EXPECT_GE(checked, 6);
}

// ---------------------------------------------------------------------------
// Real-world files

std::string Fixture(const std::string& name) {
  return FixturesDir() + "/images/" + name;
}

// The fixtures are read-only, as an installed copy's data may be.
bool Decode(const std::string& path, TTextureImage& image) {
  // The extension is compared exactly, so a fixture with capitals in its extension would return
  // false here. The WAL files share one palette.
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".tga") return DecodeTGA(path, image);
  if (ext == ".bmp") return DecodeBMP(path, image);
  if (ext == ".jpg") return DecodeJPG(path, image);
  if (ext == ".png") return DecodePNG(path, image);
  if (ext == ".wal") return DecodeWAL(path, Fixture("wal/palette.pal"), image);
  return false;
}

// Every image fixture: the JPEG, PNG and WAL files listed here load with
// this size, every other one is refused; every TGA and BMP file loads but
// those listed as refused (cut short, of a kind no reader knows, or naming
// colours their palette lacks), which give their reason.
TEST(ImageFixtures, EachFileLoadsWithItsSizeOrIsRefused) {
  HALVANE_REQUIRE_FIXTURES();
  const std::map<std::string, std::pair<uint32_t, uint32_t>> accepted = {
      {"tga/pillow/1x1_l.png", {1, 1}},
      {"tga/pillow/200x32_l.png", {200, 32}},
      {"tga/pillow/200x32_la.png", {200, 32}},
      {"tga/pillow/200x32_p.png", {200, 32}},
      {"tga/pillow/200x32_rgb.png", {200, 32}},
      {"tga/pillow/200x32_rgba.png", {200, 32}},
      {"jpeg/pillow/app13-multiple.jpg", {256, 160}},
      {"jpeg/pillow/flower.jpg", {480, 360}},
      {"jpeg/pillow/hopper.jpg", {128, 128}},
      {"jpeg/pillow/hopper_16bit_qtables.jpg", {128, 128}},
      {"jpeg/pillow/hopper_gray.jpg", {128, 128}},
      {"jpeg/pillow/hopper_orientation_6.jpg", {128, 128}},
      {"jpeg/pillow/iptc.jpg", {640, 480}},
      {"jpeg/pillow/jfif_unit_cm.jpg", {1, 1}},
      {"jpeg/pillow/orientation_rectangle.jpg", {2, 1}},
      {"jpeg/pillow/pil_sample_cmyk.jpg", {100, 100}},
      {"jpeg/pillow/pil_sample_rgb.jpg", {100, 100}},
      {"wal/pillow/hopper.wal", {128, 128}},
      {"wal/trenchbroom/b_pv_v1a1.wal", {128, 256}},
      {"wal/trenchbroom/b_rc_v16w.wal", {128, 128}},
      {"wal/trenchbroom/b_rc_v28.wal", {128, 64}},
      {"wal/trenchbroom/b_rc_v4.wal", {128, 128}},
      {"wal/trenchbroom/lavatest.wal", {64, 64}},
      {"wal/trenchbroom/watertest.wal", {64, 64}},
  };
  const std::set<std::string> refusedTgaBmp = {
      "tga/pillow/cross_scan_line_truncated.tga",
      "tga/pillow/p_8.tga",
      "bmp/bmpsuite/b_badbitcount.bmp",
      "bmp/bmpsuite/b_badfilesize.bmp",
      "bmp/bmpsuite/b_badplanes.bmp",
      "bmp/bmpsuite/b_badwidth.bmp",
      "bmp/bmpsuite/b_pal8badindex.bmp",
      "bmp/bmpsuite/b_reallybig.bmp",
      "bmp/bmpsuite/b_shortfile.bmp",
      "bmp/bmpsuite/q_rgb24jpeg.bmp",
      "bmp/bmpsuite/q_rgb24png.bmp",
      "bmp/bmpsuite/q_rgba32abf.bmp",
      "bmp/image-rs/rgb24rle24.bmp",
  };
  size_t refused = 0;
  size_t loadedCount = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Fixture(""))) {
    const std::string ext = entry.path().extension().string();
    // Skips what is not a picture, such as the palette file.
    if (ext != ".tga" && ext != ".bmp" && ext != ".jpg" && ext != ".png" && ext != ".wal") continue;
    // The path below the image folder, as the two tables list it, so equal file names in different
    // folders stay apart.
    const std::string name = std::filesystem::relative(entry.path(), Fixture("")).string();
    TTextureImage image;
    const bool loaded = Decode(entry.path().string(), image);
    const bool tgaOrBmp = ext == ".tga" || ext == ".bmp";
    const auto it = accepted.find(name);
    // The two tables work in opposite directions. A new TGA or BMP fixture is expected to load
    // unless it is listed as refused, while a new JPEG, PNG or WAL is expected to be refused until
    // it is listed with its size.
    if (tgaOrBmp ? refusedTgaBmp.count(name) != 0 : it == accepted.end()) {
      EXPECT_FALSE(loaded) << name;
      ++refused;
      continue;
    }
    ASSERT_TRUE(loaded) << name;
    ++loadedCount;
    if (!tgaOrBmp) {
      EXPECT_EQ(image.Width, it->second.first) << name;
      EXPECT_EQ(image.Height, it->second.second) << name;
    }
    // JPEG comes out with an alpha byte and WAL without. A BMP reports a depth of 32 only when it
    // carries alpha and otherwise has 3 bytes a pixel; TGA and PNG state their depth directly.
    const uint64_t bytesPerPixel = ext == ".jpg"   ? 4
                                   : ext == ".wal" ? 3
                                   : ext == ".bmp" ? (image.BitsPerPixel == 32 ? 4 : 3)
                                                   : image.BitsPerPixel / 8;
    // BMP rows keep their padding up to a multiple of 4: a width of 127 gives 381 bytes, rounded
    // up to 384. The other formats have tight rows.
    const uint64_t rowBytes =
        ext == ".bmp" ? (image.Width * bytesPerPixel + 3) & ~3u : image.Width * bytesPerPixel;
    EXPECT_EQ(image.Data.size(), rowBytes * image.Height) << name;
  }
  // More than eighty TGA and BMP files must load besides the listed pictures, so a fixture folder
  // that is largely missing cannot pass.
  EXPECT_GT(loadedCount, accepted.size() + 80);
  // An exact count, so adding or removing a fixture that is refused means changing the tables or
  // this sum.
  EXPECT_EQ(refused, refusedTgaBmp.size() + 1) << "and the cut-short JPEG";
}

// Each TGA variant of a picture (plain or run-length, bottom or top row
// first, with an X and Y origin) against its PNG twin, bottom row first.
TEST(ImageFixtures, TgaPixelsMatchTheirPngTwins) {
  HALVANE_REQUIRE_FIXTURES();
  for (const char* kind : {"rgb", "rgba", "l", "la", "p"}) {
    TBytes png;
    uint32_t w = 0, h = 0;
    const std::string twin = std::string("200x32_") + kind + ".png";
    ASSERT_TRUE(ReadPNG(Fixture("tga/pillow/" + twin), png, w, h)) << twin;
    for (const char* layout : {"bl_raw", "bl_rle", "tl_raw", "tl_rle", "bl_raw_origin"}) {
      const std::string tga = std::string("200x32_") + kind + "_" + layout + ".tga";
      // Not every kind exists in every layout, so a missing combination is passed over.
      if (!std::filesystem::exists(Fixture("tga/pillow/" + tga))) continue;
      TTextureImage image;
      ASSERT_TRUE(DecodeTGA(Fixture("tga/pillow/" + tga), image)) << tga;
      ASSERT_EQ(image.Width, w);
      ASSERT_EQ(image.Height, h);
      const unsigned bpp = static_cast<unsigned>(image.BitsPerPixel / 8);
      // Counted and checked once a file, so a wrong row order gives one failure instead of
      // thousands.
      int mismatches = 0;
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          // TGA data comes out bottom row first and the PNG twin top row first, so with 32 rows
          // row 0 is compared with row 31.
          const uint32_t pngRow = h - 1 - y;
          const uint8_t* a = &image.Data[(y * w + x) * bpp];
          // The twin is read as RGBA, 4 bytes a pixel whatever its kind. Only the channels that
          // the TGA has are compared, so its alpha is ignored for a 3-byte picture.
          const uint8_t* b = &png[(pngRow * w + x) * 4];
          for (unsigned k = 0; k < bpp; ++k) mismatches += a[k] != b[k];
        }
      EXPECT_EQ(mismatches, 0) << tga;
    }
  }
}

// Averages the difference of the three colour channels, on a scale of 0 to 255, and ignores alpha.
// The strides are bytes per row with padding, and the pixel size comes from whole division by the
// width: a row of 18 bytes padded to 20 at width 6 still gives 3. The picture b must be at least
// as large as a, because only the size of a bounds the loops.
double MeanDifference(const TTextureImage& a, unsigned strideA, const TTextureImage& b, unsigned strideB,
                      bool flipB) {
  double total = 0;
  for (uint32_t y = 0; y < a.Height; ++y)
    for (uint32_t x = 0; x < a.Width; ++x) {
      // Turns the rows of b when the two pictures are stored in opposite row order.
      const uint32_t yb = flipB ? b.Height - 1 - y : y;
      const uint8_t* p = &a.Data[y * strideA + x * (strideA / a.Width)];
      const uint8_t* q = &b.Data[yb * strideB + x * (strideB / b.Width)];
      for (int k = 0; k < 3; ++k) total += std::abs(p[k] - q[k]);
    }
  return total / (a.Width * a.Height * 3.0);
}

// The same picture in several files must decode to the same pixels: this
// checks the pixel offsets, the row padding and the row order of each loader.
TEST(ImageFixtures, SamePictureInDifferentFilesGivesTheSamePixels) {
  HALVANE_REQUIRE_FIXTURES();
  TTextureImage reference;
  ASSERT_TRUE(DecodeBMP(Fixture("bmp/bmpsuite/g_rgb24.bmp"), reference));
  for (const char* name : {"g_rgb24pal.bmp", "q_rgb24largepal.bmp", "q_rgb24prof.bmp"}) {
    TTextureImage image;
    ASSERT_TRUE(DecodeBMP(Fixture(std::string("bmp/bmpsuite/") + name), image));
    // Compares the whole data block with its padding: a palette or profile elsewhere in the file
    // must not move the pixels.
    EXPECT_EQ(image.Data, reference.Data) << name;
  }
  TTextureImage bottomUp, topDown;
  ASSERT_TRUE(DecodeBMP(Fixture("bmp/image-rs/Info_R8_G8_B8.bmp"), bottomUp));
  ASSERT_TRUE(DecodeBMP(Fixture("bmp/image-rs/Info_R8_G8_B8_Top_Down.bmp"), topDown));
  EXPECT_EQ(MeanDifference(topDown, 20, bottomUp, 20, false), 0.0)
      << "padding bytes differ and are not compared";

  // Hopper as BMP (bottom row first), JPEG (bottom row first, lossy) and WAL
  // (top row first, quantised to the palette).
  TTextureImage bmp, jpg, gray, wal;
  ASSERT_TRUE(DecodeBMP(Fixture("bmp/pillow/hopper.bmp"), bmp));
  ASSERT_TRUE(DecodeJPG(Fixture("jpeg/pillow/hopper.jpg"), jpg));
  ASSERT_TRUE(DecodeJPG(Fixture("jpeg/pillow/hopper_gray.jpg"), gray));
  ASSERT_TRUE(DecodeWAL(Fixture("wal/pillow/hopper.wal"), Fixture("wal/palette.pal"), wal));
  // The limits for JPEG and WAL leave room for lossy compression and for the nearest palette
  // colour. They only need to be far below what a wrong row order gives.
  EXPECT_LT(MeanDifference(bmp, 128 * 3, jpg, 128 * 4, false), 6.0);
  EXPECT_LT(MeanDifference(bmp, 128 * 3, wal, 128 * 3, true), 25.0);
  // The counter-check: with the rows left unturned the same two pictures must differ clearly,
  // which proves that the limit of 25 above can detect a flipped picture.
  EXPECT_GT(MeanDifference(bmp, 128 * 3, wal, 128 * 3, false), 40.0) << "WAL rows are top row first";
  // A grey JPEG still has to come out with four bytes a pixel, its one channel repeated in red,
  // green and blue.
  for (size_t i = 0; i < gray.Data.size(); i += 4) {
    ASSERT_EQ(gray.Data[i], gray.Data[i + 1]);
    ASSERT_EQ(gray.Data[i], gray.Data[i + 2]);
  }

  TTextureImage rgb, cmyk;
  ASSERT_TRUE(DecodeJPG(Fixture("jpeg/pillow/pil_sample_rgb.jpg"), rgb));
  ASSERT_TRUE(DecodeJPG(Fixture("jpeg/pillow/pil_sample_cmyk.jpg"), cmyk));
  // The CMYK file has to be converted to RGB and not read as four raw channels; the colours may
  // differ a little from the RGB file of the same picture.
  EXPECT_LT(MeanDifference(rgb, 100 * 4, cmyk, 100 * 4, false), 12.0);
}

}  // namespace
}  // namespace halvane::test
