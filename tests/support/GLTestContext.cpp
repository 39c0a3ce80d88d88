/*
 * Keeps one offscreen GL context for the running test suite and finds or makes the folders tests
 * use. The context is made before a suite's first test and dropped after its last; each SetUp
 * makes it current again and resets the viewport, but leaves the other GL state to the tests.
 */
#include "tests/support/GLTestContext.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace halvane::test {

namespace {
std::unique_ptr<TOffscreenGL> context;
std::string contextError;
}  // namespace

void GLTest::SetUpTestSuite() {
  // A failed creation is not reported here: the context stays null and the assertion in SetUp
  // prints contextError.
  if (!context) context = TOffscreenGL::Create(256, 256, &contextError);
}

void GLTest::TearDownTestSuite() {
  context.reset();
}

void GLTest::SetUp() {
  ASSERT_NE(context, nullptr) << "no offscreen GL context: " << contextError;
  context->MakeCurrent();
  glViewport(0, 0, context->Width(), context->Height());
}

TOffscreenGL* GLTest::Context() {
  return context.get();
}

std::vector<uint8_t> GLTest::ReadPixels(int x, int y, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  // With alignment 1 the rows follow each other without padding, so they fill the buffer of width
  // * height * 4 bytes exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<uint8_t> GLTest::ReadPixel(int x, int y) {
  return ReadPixels(x, y, 1, 1);
}

int GLTest::GetInteger(unsigned name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

void GLTest::ResetDrawState() {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

std::string FixturesDir() {
  const char* dir = std::getenv("HALVANE_FIXTURES");
  std::string path = dir ? dir : HALVANE_DEFAULT_FIXTURES;
  std::error_code ec;
  return std::filesystem::is_directory(path, ec) ? std::filesystem::canonical(path, ec).string()
                                                 : std::string();
}

std::string SourceDir() {
  const char* dir = std::getenv("HALVANE_SOURCE");
  return dir ? dir : HALVANE_DEFAULT_SOURCE;
}

std::string TempDir() {
  static std::vector<std::filesystem::path> made;
  // Declared after made, so it is destroyed first, while the list of folders still exists.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      for (auto& path : made) std::filesystem::remove_all(path, ec);
    }
  } cleanup;
  std::string pattern = (std::filesystem::temp_directory_path() / "halvane-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern, which from then on holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  made.emplace_back(pattern);
  return pattern;
}

}  // namespace halvane::test
