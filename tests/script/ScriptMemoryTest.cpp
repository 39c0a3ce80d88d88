// Long scripts under a limit on the address space: memory in proportion to the text, and a failure for want
// of memory, while compiling or running, reported at a position of the text rather than as a crash (freeing
// the tree of a long chain neither recurses nor allocates). Run in a child process, which the limit binds
// alone.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "script/Script.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptExpressions.h"
#include "tests/support/ChildProcess.h"

namespace halvane::test {
namespace {

uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// In a child process: its address space limited to `limit` bytes beyond what it uses already.
void CapAddressSpace(uint64_t limit) {
  const rlim_t cap = AddressSpaceInUse() + limit;
  const rlimit limits{cap, cap};
  if (setrlimit(RLIMIT_AS, &limits) != 0) _exit(2);
}

// Compiles and runs `text` with `limit` bytes of address space beyond what the child uses already: "ran",
// or the error the run ended with.
std::string RunWithin(const std::string& text, uint64_t limit) {
  const TChildReport child = RunInAChild([&] {
    CapAddressSpace(limit);
    TFuncs funcs;
    TScript script;
    script.SetFunctions(&funcs);
    script.SetText(text);
    try {
      script.Run();
      return std::string("ran");
    } catch (const EScriptError& error) {
      return error.Message();
    }
  });
  return child.ended ? child.text : "child failed: " + child.failure;
}

std::string Repeated(const std::string& piece, size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

// The heap in use: the allocator's small blocks and its mapped large ones.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What a compiled and run text of many simple statements holds, in bytes a statement: every node, call site
// and argument list it keeps, with what running each statement once adds. Measured on the tree the component
// keeps after its run, with the component's and the tokenizer's copies of the text left out.
TEST(ScriptMemory, ASimpleStatementTakesAFewHundredBytes) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's allocator is not the one the figures are for";
  constexpr size_t kStatements = 100000;
  const struct {
    const char* piece;
    size_t statements;  // in the piece
    size_t bound;       // bytes a statement
  } cases[] = {
      {"x := 1;\n", 1, 125},
      {"x := x + 1;\n", 1, 225},
      {"a := 7; b := a * 3 + 1; IF b > a THEN c := b - a ELSE c := a; s := copy('abcdef', 2, 3);\n", 4, 345},
  };
  for (const auto& [piece, statements, bound] : cases) {
    const std::string text = "x := 0;\n" + Repeated(piece, kStatements / statements * std::strlen(piece));
    TFuncs funcs;
    TScript script;
    script.SetFunctions(&funcs);
    script.SetText(text);
    const size_t before = HeapInUse();
    ASSERT_TRUE(script.Compile());
    const size_t compiled = HeapInUse() - before;
    ASSERT_TRUE(script.Run());
    const size_t ran = HeapInUse() - before;
    EXPECT_LE(compiled / kStatements, bound) << piece;
    EXPECT_LE(ran / kStatements, bound) << piece;
  }
}

// A compiled tree's nodes share blocks that go as a whole with the tree, while what a node owns (a call site
// made at a second call, a long argument list, an element's indices, a string too long to keep in place,
// the flat code of a loop) is freed with the node: compiling the text again and again holds no more than
// the first compile did.
TEST(ScriptMemory, CompilingAgainFreesThePreviousTreeWhole) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's allocator is not the one the figures are for";
  std::string text = "SetArray(a, STRING, 4); t := '';\n";
  for (int i = 0; i < 200; ++i) {
    text +=
        "FOR i := 0 TO 3 DO a[i] := copy('a string too long to be kept in place', i + 1, 30) + copy(t, 1, "
        "3);\n"
        "t := a[0] + a[1] + a[2] + a[3] + 'x';\n";
  }
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  const auto compileAndRun = [&] {
    script.SetText(text);
    ASSERT_TRUE(script.Run());
  };
  compileAndRun();
  const size_t first = HeapInUse();
  for (int again = 0; again < 5; ++again) compileAndRun();
  EXPECT_LE(HeapInUse(), first + 4096);
}

// A script that keeps making new values, each within its own limit (Strings of 1 MiB in ever new variables,
// or an array's elements one small String each), fails with "Out of memory" once the memory is spent: at its
// call, or without a place where even that message could not be made, when the run's values are given up.
// Either way the component runs the next text.
TEST(ScriptMemory, RunningOutOfMemoryIsAnErrorAndTheNextTextRuns) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  std::string manyStrings = "s := 'x'; WHILE length(s) < 1048576 DO s := s + s;\n";
  for (int i = 0; i < 100; ++i) manyStrings += "t" + std::to_string(i) + " := s + '';\n";
  const std::string manyElements =
      "SetArray(b, STRING, 500000); FOR i := 0 TO 499999 DO b[i] := IntToStr(i) + 'a string on the heap';";
  for (const std::string& text : {manyStrings, manyElements}) {
    const TChildReport child = RunInAChild([&] {
      CapAddressSpace(uint64_t{24} << 20);
      TFuncs funcs;
      TScript script;
      script.SetFunctions(&funcs);
      script.SetExceptions(true);
      std::string outcome;
      script.SetText(text);
      try {
        script.Run();
        outcome = "ran";
      } catch (const std::exception& error) {
        outcome = MessageOf(error);
      }
      // Where the message could not be made, the values gave their memory back for the caller's report.
      if (outcome == "Out of memory") {
        try {
          std::string room(size_t{16} << 20, ' ');
        } catch (const std::bad_alloc&) {
          outcome += " and no room";
        }
      }
      script.SetText("x := 1 + 1;");
      return outcome + (script.Run() ? ", then ran" : ", then failed");
    });
    ASSERT_TRUE(child.ended) << child.failure;
    EXPECT_TRUE(child.text == "Out of memory, then ran" ||
                (child.text.starts_with("Runtimeerror: Out of memory [Position ") &&
                 child.text.ends_with(", then ran")))
        << child.text;
  }
}

const Variant& ValueOf(const TScript& script, std::string_view name) {
  for (const TDataItem* item : script.DataItems()) {
    if (item->Name == name) return item->Value;
  }
  ADD_FAILURE() << "no variable " << name;
  static const Variant none;
  return none;
}

// The places of one value without storage of its own share one constant node, which the tree frees once
// however many places held it, also where folding an operator frees a place (AddressSanitizer sees a node
// freed twice or read once freed). Beyond the values a compile shares, constants have nodes of their own.
TEST(ScriptMemory, PlacesOfOneConstantValueShareItsNode) {
  std::string text =
      "y := 2; x := 2 * 3 + 2; z := 7.5; w := 7.5 * 2; t := 'long enough to have a block';\n"
      "SetArray(a, INTEGER, 3); a[2] := 2; s := 0; FOR i := 1 TO 3 DO s := s + 2 + a[2];\n"
      "n := 0;\n";
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 1; i <= 5000; ++i) text += "n := n + " + std::to_string(i) + ";\n";
  }
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(text);
  ASSERT_TRUE(script.Run());
  EXPECT_EQ(ValueOf(script, "Y"), Variant(2));
  EXPECT_EQ(ValueOf(script, "X"), Variant(8));
  EXPECT_EQ(ValueOf(script, "W"), Variant(15.0));
  EXPECT_EQ(ValueOf(script, "S"), Variant(12));
  EXPECT_EQ(ValueOf(script, "N"), Variant(5000 * 5001));
  // y := 2 and a[2] := 2 hold one node.
  const TExprList statements = script.Root()->Args();
  const TExpr* two = static_cast<const TFuncExpr*>(statements[0])->Args()[1];
  const TExprList element = static_cast<const TFuncExpr*>(statements[6])->Args();
  EXPECT_EQ(element[1], two);
  EXPECT_EQ(static_cast<const TArrayExpr*>(element[0])->Indices[0].get(), two);
}

TEST(ScriptMemory, EightMegabytesOfAssignmentsRunWithin320Megabytes) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  EXPECT_EQ(RunWithin(Repeated("x := 1;\n", 8u << 20), uint64_t{320} << 20), "ran");
}

// The costliest text for its size, a chain of `*` over a variable, as long as the largest file halvane-script
// reads (4 MiB), compiles and runs within the memory its limit is chosen for.
TEST(ScriptMemory, TheLargestFileOfTheCostliestFormRunsWithinOneGigabyte) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  const std::string text = "y := 1; x := 0" + Repeated("*y", (4u << 20) - 16) + ";";
  ASSERT_LE(text.size(), 4u << 20);
  EXPECT_EQ(RunWithin(text, uint64_t{1} << 30), "ran");
}

TEST(ScriptMemory, AChainOfAMillionOperatorsRunsOrFailsAtItsPlace) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  const std::string chain = "y := 1; x := 0" + Repeated(" + y", 4000000);
  for (const uint64_t limit : {uint64_t{256} << 20, uint64_t{2} << 30}) {
    const std::string outcome = RunWithin(chain, limit);
    if (outcome == "ran") continue;
    EXPECT_EQ(outcome.find("child failed"), std::string::npos) << outcome;
    EXPECT_EQ(outcome.find("[Position -1]"), std::string::npos) << outcome;
    EXPECT_TRUE(outcome.starts_with("Syntaxerror: Not enough memory to compile the text [Position ") ||
                outcome.starts_with("Runtimeerror: Out of memory [Position "))
        << outcome;
  }
}

}  // namespace
}  // namespace halvane::test
