// The script tokenizer: a table-driven state machine that turns script text (a console line, a script's text
// or a host command's declaration) into tokens for the compiler and the declaration parser. The state table
// is built once and shared read-only by every tokenizer; lexical errors raise ESyntaxError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvane {

// The numbers are fixed: the compiler and the declaration parser test them.
enum TTokenKind : uint8_t {
  ttNone = 0,  // a fresh token; never returned
  ttStringConst = 2,
  ttIntConst,
  ttFloatConst,
  ttName,
  ttScript,
  ttConst,
  ttBegin,
  ttEnd,
  ttIf,
  ttThen,
  ttElse,
  ttWhile,
  ttRepeat,
  ttUntil,
  ttFor,
  ttTo,
  ttDownTo,
  ttDo,
  ttTrue,
  ttFalse,
  ttAnd,
  ttOr,
  ttXor,
  ttDiv,
  ttMod,
  ttNot,
  ttPlus,
  ttMinus,
  ttStar,
  ttSlash,
  ttEqual,
  ttNotEqual,
  ttGreater,
  ttGreaterEqual,
  ttLess,
  ttLessEqual,
  ttSemicolon,
  ttComma,
  ttColon,
  ttAssign,
  ttLParen,
  ttRParen,
  ttLBracket,
  ttRBracket,
  ttVar,
  ttFunc,
  ttOpen,
  ttInteger,
  ttFloat,
  ttString,
  ttBoolean,
  ttAdd,
  ttMult,
  ttArray,
  ttVoid,
  ttAll,
};

struct TToken {
  TTokenKind Kind = ttNone;
  // 1-based index of the first character; for a string made of several pieces ('ab'#13'cd') the index of the
  // last piece's opening quote or "#".
  int Position = 0;
  std::string Text;  // a name in upper case, or a string constant's value; empty for other kinds
  double FloatValue = 0;
  int32_t IntValue = 0;
};

class TTokenizer {
 public:
  explicit TTokenizer(std::string_view text);
  virtual ~TTokenizer() = default;
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // Scans one token from ScanIndex on; none at the end of the text.
  virtual std::optional<TToken> ReadToken();
  // The keyword or symbol a word stands for (case-blind), ttName for any other word.
  virtual TTokenKind KindOfWord(std::string_view word) const;

  void Next();
  const TToken* Current() const { return current_ ? &*current_ : nullptr; }
  // Is the current token of this kind; reads one when there is none. Consumes nothing.
  bool Check(TTokenKind kind);
  // Check, and on success drop the current token so the next test reads on.
  bool Accept(TTokenKind kind);
  // Is the token after the current one of this kind.
  bool PeekNext(TTokenKind kind);
  bool HasToken();
  // Raises ESyntaxError with the message at LastPosition.
  [[noreturn]] void Error(std::string_view message) const;

  const std::string& Text() const { return text_; }
  int ScanIndex() const { return scanIndex_; }
  int LastPosition() const { return lastPosition_; }  // of the last token Check examined; -1 before any

 private:
  std::string text_;   // the source text with one CR appended
  int scanIndex_ = 1;  // 1-based index of the next character
  int lastPosition_ = -1;
  // Held by value: reading a token allocates nothing beyond a long name's or string's text.
  std::optional<TToken> current_;
  std::optional<TToken> lookahead_;
};

// The compiler asks these for every token, several times, so they are inline.
inline bool TTokenizer::Check(TTokenKind kind) {
  if (!current_) Next();
  if (!current_) return false;
  lastPosition_ = current_->Position;
  return current_->Kind == kind;
}

inline bool TTokenizer::Accept(TTokenKind kind) {
  if (!Check(kind)) return false;
  current_.reset();
  return true;
}

inline bool TTokenizer::HasToken() {
  if (!current_) Next();
  return current_.has_value();
}

}  // namespace halvane
