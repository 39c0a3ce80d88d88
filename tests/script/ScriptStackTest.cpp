#include "script/ScriptStack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "script/ScriptExceptions.h"

namespace halvane::test {
namespace {

// A recursion whose frames add up to far more than a thread's 8 MiB stack: 200,000 levels of at least 256
// bytes each. Each level adds its own number to the sum, so a level lost on a switch would show.
int64_t Sum(int level, int deepest) {
  if (StackIsLow()) return WithFreshStack([&] { return Sum(level, deepest); });
  volatile char frame[256];
  frame[level % sizeof(frame)] = 1;
  if (level == deepest) return level + frame[level % sizeof(frame)] - 1;
  return level + Sum(level + 1, deepest);
}

TEST(ScriptStack, RecursionGoesOnOnFreshSegmentsAndComesBack) {
  const int deepest = 200000;
  const int64_t expected = int64_t{deepest} * (deepest + 1) / 2;
  EXPECT_EQ(Sum(0, deepest), expected);
  EXPECT_EQ(Sum(0, deepest), expected);  // again, on the kept segments
  EXPECT_FALSE(StackIsLow());            // back on the thread's own stack with its own mark
}

// Raises at the deepest level; the exception keeps its class and message through every segment.
void Fail(int level, int deepest) {
  if (StackIsLow()) return WithFreshStack([&] { Fail(level, deepest); });
  volatile char frame[256];
  frame[0] = 0;
  if (level == deepest) throw ERTE("deep " + std::to_string(level + frame[0]));
  Fail(level + 1, deepest);
}

TEST(ScriptStack, ExceptionsComeBackWithTheirClass) {
  try {
    Fail(0, 100000);
    ADD_FAILURE() << "no exception";
  } catch (const ERTE& e) {
    EXPECT_EQ(std::string(e.what()), "deep 100000");
  }
  EXPECT_THROW(WithFreshStack([]() -> int { throw EBreak(); }), EBreak);
  EXPECT_EQ(WithFreshStack([] { return std::string("on a segment"); }), "on a segment");
}

}  // namespace
}  // namespace halvane::test
