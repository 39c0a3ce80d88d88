// Memory bombs: small files whose headers claim pictures of gigabytes,
// decoded in a child process whose address space is held to 160 MiB more
// than it uses. Each must fail cleanly with its reason: refused by the limits
// before anything is allocated, or, within the limits, by memory running
// out, which becomes the load's failure instead of ending the process.
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

// The JPEG with its frame header saying width x height, padded after its
// end so that the pixels-per-byte rule lets it through.
TBytes WithJpegSize(TBytes bytes, uint8_t frameCode, uint16_t width, uint16_t height, size_t fileSize) {
  for (size_t i = 0; i + 9 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == frameCode) {
      bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
      bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  if (bytes.size() < fileSize) bytes.resize(fileSize, 0);
  return bytes;
}

TBytes WithPngSize(TBytes bytes, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(0, &bytes[12], 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return bytes;
}

uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST(ImageBombs, FailCleanlyUnderAMemoryLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  const std::string dir = TempDir();
  const std::string grey = WriteJPEG(dir, "grey.jpg", 64, 64, TBytes(64 * 64 * 3, 128));
  std::ifstream in(grey, std::ios::binary);
  const TBytes baseline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const TBytes progressive = EncodeProgressiveJPEG(64, 64, TBytes(64 * 64 * 3, 128));
  const TBytes png = EncodePNG({64, 64, 2, 8, false, TBytes(64 * 64 * 3, 7), {}, {}});
  const struct {
    const char* name;
    std::string path;
    std::string reason;
  } cases[] = {
      {"1 MB baseline JPEG claiming 65500 x 16000",
       WriteFile(dir, "wide.jpg", WithJpegSize(baseline, 0xC0, 65500, 16000, 1 << 20)),
       "the picture is 65500 x 16000 pixels, larger than the largest texture (16384 pixels a side)"},
      {"512 KB progressive JPEG claiming 16000 x 16000",
       WriteFile(dir, "deep.jpg", WithJpegSize(progressive, 0xC2, 16000, 16000, 512 << 10)),
       "the picture is 16000 x 16000 pixels, more than the 67108864 a texture may have"},
      {"progressive JPEG of 8192 x 8192, whose coefficients need 384 MiB",
       WriteFile(dir, "coefficients.jpg", WithJpegSize(progressive, 0xC2, 8192, 8192, 70000)),
       "libjpeg would need more than 256 MiB for the picture"},
      {"baseline JPEG of 8192 x 8192, within every limit but this process's memory",
       WriteFile(dir, "within.jpg", WithJpegSize(baseline, 0xC0, 8192, 8192, 70000)),
       "not enough memory for the picture"},
      {"PNG claiming 16384 x 16384", WriteFile(dir, "huge.png", WithPngSize(png, 16384, 16384)),
       "the picture is 16384 x 16384 pixels, more than the 67108864 a texture may have"},
      {"PNG of 8192 x 8192", WriteFile(dir, "within.png", WithPngSize(png, 8192, 8192)),
       "not enough memory for the picture"},
  };

  const TChildReport child = RunInAChild([&] {
    const rlim_t limit = AddressSpaceInUse() + (160u << 20);
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(2);
    std::string report;
    for (const auto& c : cases) {
      TTextureImage image;
      std::string error;
      const bool loaded = c.path.ends_with(".png") ? DecodePNG(c.path, image, {}, &error)
                                                   : DecodeJPG(c.path, image, {}, &error);
      report += (loaded ? std::string("loaded") : error) + "\n";
    }
    return report;
  });
  ASSERT_TRUE(child.ended) << child.failure;
  const std::string& report = child.text;
  size_t start = 0;
  for (const auto& c : cases) {
    const size_t end = report.find('\n', start);
    ASSERT_NE(end, std::string::npos) << c.name;
    EXPECT_EQ(report.substr(start, end - start), c.reason) << c.name;
    start = end + 1;
  }
}

}  // namespace
}  // namespace halvane::test
