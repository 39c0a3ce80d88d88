// The ASE token stream: cuts a whole model file into whitespace-separated
// tokens and counts braces, and holds what every ASE reader shares: number
// conversion, quoted values, keyword lookup and the block and list patterns.
// Used by the document readers in ASE.cpp and ASEGeometry.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/TextCase.h"

namespace halvane {

// Unmaps the memory block a token stream keeps its text in.
struct TTextBlockRelease {
  size_t size = 0;
  void operator()(char* block) const;
};

class TTokenStream {
 public:
  // Reads the file whole. A file that cannot be opened or read raises a
  // std::runtime_error naming it.
  explicit TTokenStream(const std::string& fileName);
  // A stream over text held in memory, as if it had been read from a file.
  static TTokenStream FromText(std::string_view text);

  // The next token, a view into the stream's buffer that stays valid as long as
  // the stream lives; empty once the text is exhausted, and on every later
  // call. Raises "Brackets do not match!" when a "}" would make Depth negative.
  std::string_view NextToken();
  // Whole "{" tokens read so far minus whole "}" tokens; never negative.
  int32_t Depth() const { return depth_; }

  // A place in the stream to come back to, for a reader that must look at
  // the tokens ahead before it knows how to read them.
  struct TMark {
    size_t Cursor = 0;
    int32_t Depth = 0;
  };
  TMark Mark() const { return {cursor_, depth_}; }
  void Rewind(const TMark& mark) {
    cursor_ = mark.Cursor;
    depth_ = mark.Depth;
  }

  // Takes count entries from what the document's lists may still grow by;
  // false, taking nothing, when too few are left. A list grows to its largest
  // index, so a few short lines with large indices would otherwise ask for
  // gigabytes; an export writes at least ten bytes per entry, so the budget
  // of one entry per byte of text is never reached by a sound file.
  bool TakeListEntries(size_t count) { return Take(listEntryBudget_, count); }
  // The same for the material and sub-material lists, which grow to their
  // numbers (up to MaxMaterialNumber): one entry per byte of text, but at
  // least kMaterialEntryAllowance in all, so that a small file may number its
  // materials up to the limit, while one of many materials, each with a large
  // sub-material number, stays within a few megabytes.
  bool TakeMaterialEntries(size_t count) { return Take(materialEntryBudget_, count); }
  static constexpr size_t kMaterialEntryAllowance = size_t{1} << 20;

 private:
  // The text's memory: mapped whole and filled with pages at once, so that a
  // large model is read without a page fault every 4 KB.
  using TBlock = std::unique_ptr<char, TTextBlockRelease>;
  // Zero-filled. A text block holds kPadding bytes more than its text: the
  // NULs after it end the scanning loops, which read up to eight bytes at once.
  static TBlock NewBlock(size_t size);
  static constexpr size_t kPadding = 8;
  static bool Take(size_t& budget, size_t count) {
    if (count > budget) return false;
    budget -= count;
    return true;
  }

  TTokenStream() = default;
  // Takes a block holding the text and at least kPadding NULs after it; the
  // text ends at its first NUL byte, whatever follows.
  void SetText(TBlock text);

  TBlock buffer_;      // the file's bytes and the NUL padding
  size_t cursor_ = 0;  // 0-based offset of the next character to examine
  int32_t depth_ = 0;
  size_t listEntryBudget_ = 0;
  size_t materialEntryBudget_ = 0;
};

// S without one leading and one trailing apostrophe or double quote.
std::string StripQuotes(std::string_view s);
// A whole token as a signed 32-bit integer: optional sign, then decimal
// digits or "$" and hexadecimal digits. Anything else, an empty token and a
// value outside the 32-bit range raise a std::runtime_error.
int32_t ReadInteger(std::string_view token);
// A whole token as a correctly rounded single: optional sign, digits with at
// most one decimal separator, optional exponent. The first call of the run
// fixes the process-wide decimal separator to "," when its token contains a
// comma and to "." otherwise; every later call uses that choice. A value
// beyond the single range becomes an infinity (or zero), as with masked
// floating-point exceptions. Anything else raises a std::runtime_error.
float ReadReal(std::string_view token);
// Whether a real number has fixed the decimal separator yet in this run.
bool DecimalSeparatorChosen();
// Back to the state at start-up: separator "." and no choice made. For tests,
// which load files of both conventions in one process.
void ForgetDecimalSeparatorChoice();
// A value written in double quotes that the stream cut into several tokens,
// joined with single spaces and without its quotes. Raises
// "Unterminated string!" at the end of the text.
std::string ReadQuoted(TTokenStream& stream);
// ReadQuoted when the first token has been read already.
std::string ReadQuotedFrom(TTokenStream& stream, std::string_view firstToken);

// Case-insensitive lookup of a block's keywords by hashing, so that a token
// costs one hash and at most a few comparisons however many keywords the
// block has. Keywords are given in the order of their ids; every ASE keyword
// starts with "*", which lets most tokens (numbers, labels) out at once.
class TKeywordTable {
 public:
  TKeywordTable(std::initializer_list<std::string_view> keywords);
  explicit TKeywordTable(const std::vector<std::string>& keywords);
  // The id (position in the constructor's list) of the keyword the token
  // equals, or -1.
  int Find(std::string_view token) const;

 private:
  std::vector<std::string> keywords_;
  std::vector<int16_t> slots_;  // keyword id + 1, 0 for an empty slot
  uint32_t mask_ = 0;
  size_t minLength_ = SIZE_MAX;
  size_t maxLength_ = 0;
};

// "Can't deal with this! (Token: "TOKEN")": a block that does not open with "{".
[[noreturn]] void FailNoBlock(std::string_view token);
[[noreturn]] void FailBrackets();

// The block pattern: reads "{", then every token up to the block's own "}",
// passing each to onToken(token), which may read the values that follow it.
// Braces of unknown nested blocks only move Depth, so a keyword is recognised
// at any depth inside the block.
template <class OnToken>
void ReadBlockTokens(TTokenStream& stream, OnToken&& onToken) {
  const int32_t start = stream.Depth();
  std::string_view token = stream.NextToken();
  if (token != "{") FailNoBlock(token);
  token = stream.NextToken();
  while (stream.Depth() > start) {
    if (token.empty()) FailBrackets();
    onToken(token);
    token = stream.NextToken();
  }
  if (stream.Depth() != start) FailBrackets();
}

// The keyword-block pattern: each token of the block that is one of the
// table's keywords calls onKeyword(id), which reads that keyword's values
// from the stream; other tokens are ignored.
template <class OnKeyword>
void ReadKeywordBlock(TTokenStream& stream, const TKeywordTable& keywords, OnKeyword&& onKeyword) {
  ReadBlockTokens(stream, [&](std::string_view token) {
    const int id = keywords.Find(token);
    if (id >= 0) onKeyword(id);
  });
}

// "PREFIX"TOKEN")": the failure of a strict list that meets another token.
[[noreturn]] void FailListToken(std::string_view prefix, std::string_view token);

// The strict-list pattern: like a keyword block, but every token inside must
// be the entry keyword; readEntry() then reads the entry's values.
template <class ReadEntry>
void ReadStrictList(TTokenStream& stream, std::string_view entryKeyword, std::string_view prefix,
                    ReadEntry&& readEntry) {
  const int32_t start = stream.Depth();
  std::string_view token = stream.NextToken();
  if (token != "{") FailNoBlock(token);
  token = stream.NextToken();
  while (stream.Depth() > start) {
    if (!SameIgnoringCase(token, entryKeyword)) FailListToken(prefix, token);
    readEntry();
    token = stream.NextToken();
  }
  if (stream.Depth() != start) FailBrackets();
}

}  // namespace halvane
