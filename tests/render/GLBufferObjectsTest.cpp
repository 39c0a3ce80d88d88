// Which contexts offer vertex buffer objects: core from GL 1.5, under ARB
// names where only the extension is listed, none otherwise; likewise vertex
// array objects from GL 3.0; and the entry points found on the test's own
// context.
#include "render/GLBufferObjects.h"

#include <gtest/gtest.h>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// From 1.5 on the version alone decides, so a missing list does no harm. Below that the extension
// must match as a whole word: a plain substring search would accept
// "GL_ARB_vertex_buffer_objects". A text that does not start with a number, such as "OpenGL ES
// 2.0", counts as no version.
TEST(BufferSupportTest, VersionFirstThenTheWholeExtensionName) {
  const struct {
    const char* version;
    const char* extensions;
    TBufferSupport support;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", "", TBufferSupport::Core},
      {"1.5", nullptr, TBufferSupport::Core},
      {"2.1 Mesa", "GL_ARB_vertex_buffer_object", TBufferSupport::Core},
      {"1.4 Mesa 22.3.6", "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_blend",
       TBufferSupport::Extension},
      {"1.4", "GL_ARB_vertex_buffer_object", TBufferSupport::Extension},
      {"1.4", "GL_ARB_multitexture", TBufferSupport::None},
      {"1.4", "GL_ARB_vertex_buffer_objects GL_XARB_vertex_buffer_object", TBufferSupport::None},
      {"1.1", "", TBufferSupport::None},
      {"OpenGL ES 2.0", "", TBufferSupport::None},
      {nullptr, nullptr, TBufferSupport::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BufferSupport(c.version, c.extensions), c.support)
        << (c.version ? c.version : "no version") << " / " << (c.extensions ? c.extensions : "no list");
}

// The same rules with 3.0 as the threshold; the APPLE extension does not stand in for the ARB one.
TEST(VertexArraySupportTest, FromGL3OrTheWholeExtensionName) {
  const struct {
    const char* version;
    const char* extensions;
    bool supported;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", nullptr, true},
      {"3.0 Mesa", "", true},
      {"2.1 Mesa 22.3.6", "GL_ARB_multitexture GL_ARB_vertex_array_object", true},
      {"2.1", "GL_APPLE_vertex_array_object GL_ARB_vertex_array_objects", false},
      {"2.1", nullptr, false},
      {"OpenGL ES 3.0", "", false},
      {nullptr, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VertexArraySupport(c.version, c.extensions), c.supported)
        << (c.version ? c.version : "no version") << " / " << (c.extensions ? c.extensions : "no list");
}

class GLBufferFunctionsTest : public GLTest {};

TEST_F(GLBufferFunctionsTest, TheContextGivesEveryEntryPointItOffers) {
  TGLBufferFunctions gl;
  // The expectation comes from the context's own strings, so the test holds on old and new drivers
  // alike. A null extension list is acceptable here, as the table above shows.
  const bool offered =
      BufferSupport(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                    reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) != TBufferSupport::None;
  // Fatal on a mismatch, because the calls below go through the entry points fetched here.
  ASSERT_EQ(GetBufferFunctions(gl), offered);
  if (!offered) GTEST_SKIP() << "this context has no buffer objects";
  GLuint buffer = 0;
  gl.GenBuffers(1, &buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  const float data[3] = {1, 2, 3};
  gl.BufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
  const float replaced = 5;
  // Offset and size are in bytes: 4 and 4 replace the second float, the 2, and stay within the 12
  // bytes allocated above.
  gl.BufferSubData(GL_ARRAY_BUFFER, sizeof(float), sizeof replaced, &replaced);
  // Has to come before the unbinding below, which sets this value to 0.
  EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), static_cast<int>(buffer));
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.DeleteBuffers(1, &buffer);
  // GL keeps an error flag until it is read, so this one check catches a failure in the calls
  // above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLBufferFunctionsTest, TheContextGivesTheVertexArrayCallsItOffers) {
  TGLVertexArrayFunctions gl;
  const bool offered = VertexArraySupport(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                          reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  ASSERT_EQ(GetVertexArrayFunctions(gl), offered);
  if (!offered) GTEST_SKIP() << "this context has no vertex array objects";
  GLuint array = 0;
  gl.GenVertexArrays(1, &array);
  // Generating only reserves a name; the first bind creates the array object.
  gl.BindVertexArray(array);
  EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), static_cast<int>(array));
  gl.BindVertexArray(0);
  gl.DeleteVertexArrays(1, &array);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace halvane::test
