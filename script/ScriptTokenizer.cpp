/*
 * Turns script text into tokens with a state machine driven one character at a time. ReadToken
 * looks up the transition for the current state and character, lets it mark, collect and advance,
 * and runs its conversion until a transition finishes the token. The machine is built once and
 * then only read, while a tokenizer owns its text, scan index, current token and lookahead. Names
 * and symbols get their kind from KindOfWord, which searches a hash table made while compiling.
 * Next takes the token PeekNext has already scanned before it scans further, so tokens keep their
 * order.
 */
#include "script/ScriptTokenizer.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "script/ScriptExceptions.h"

namespace halvane {

namespace {

using TCharSet = std::bitset<256>;

// What is done with the characters collected so far when a transition is taken. The buffer is
// emptied after any action but aNone, so aDiscard, which converts nothing, serves to drop what was
// collected.
enum TAction {
  aNone,
  aDiscard,
  aClassify,
  aHexInteger,
  aDecimalInteger,
  aFloat,
  aDecimalChar,
  aHexChar,
  aAppendString,
};

class TState;

// What a transition does with its character is fixed by its class; mark, finish and the action are
// independent.
class TTransition {
 public:
  virtual ~TTransition() = default;
  virtual bool Seeks() const { return false; }     // moves the scan index past the character
  virtual bool Consumes() const { return false; }  // appends the character to the token's text buffer
  virtual const char* ErrorMessage() const { return nullptr; }

  // What the three above say, read at every character without a virtual call; set once the machine is built.
  void Settle() {
    seeks = Seeks();
    consumes = Consumes();
    message = ErrorMessage();
  }

  // The characters that select this transition. It stays empty on a state's default, which is
  // chosen when no other set holds the character.
  TCharSet Chars;
  const TState* Next = nullptr;  // none for finishing transitions
  bool MarkStart = false;
  bool Finish = false;
  TAction Action = aNone;
  bool seeks = false;
  bool consumes = false;
  const char* message = nullptr;
};

// Looks at the character without consuming it.
class TCheckTransition : public TTransition {};

class TSeekTransition : public TCheckTransition {
 public:
  bool Seeks() const override { return true; }
};

// Builds on the seeking kind because a collected character must also be passed; otherwise the next
// state would meet it again and collect it twice.
class TConsumeTransition : public TSeekTransition {
 public:
  bool Consumes() const override { return true; }
};

// ReadToken tests the message before anything else and throws, so mark, action and Next keep their
// defaults here and are not used.
class TErrorTransition : public TTransition {
 public:
  explicit TErrorTransition(const char* message) : message_(message) {}
  const char* ErrorMessage() const override { return message_; }

 private:
  const char* message_;
};

class TState {
 public:
  // The parameter is an unsigned char so that bytes from 128 up index the table instead of turning
  // into negative numbers.
  const TTransition& Lookup(unsigned char c) const { return *byChar_[c]; }

  // Fills the table Lookup reads: the first transition whose set holds the character, else the default.
  void Settle() {
    // The table keeps plain pointers to transitions owned by this state. A transition added after
    // this has run would not be found, and a replaced Default would leave dangling pointers.
    for (int c = 0; c < 256; ++c) {
      byChar_[c] = Default.get();
      for (const auto& transition : Transitions) {
        if (transition->Chars.test(c)) {
          byChar_[c] = transition.get();
          break;
        }
      }
    }
    for (const auto& transition : Transitions) transition->Settle();
    Default->Settle();
  }

  std::vector<std::unique_ptr<TTransition>> Transitions;
  std::unique_ptr<TTransition> Default;

 private:
  std::array<const TTransition*, 256> byChar_{};
};

// Where the scan stands between two characters. sStart is entered again after a comment and
// between the pieces of one string. sNone goes with finishing transitions, and kStateCount sizes
// the state array, so new states belong before it.
enum TStateId {
  sStart,
  sBraceComment,
  sSlash,
  sLineComment,
  sCharHash,
  sCharDecimal,
  sCharHexStart,
  sCharHexDigits,
  sIdentifier,
  sIntDigits,
  sFraction,
  sExponentStart,
  sExponentSign,
  sExponentDigits,
  sHexStart,
  sHexDigits,
  sStringBody,
  sStringQuote,
  sColon,
  sGreater,
  sLess,
  kStateCount,
  sNone = -1,
};

// Messages without a placeholder belong to error transitions and are reported with the offending
// character and its code. Those with "%s" are raised by a failed conversion and quote the
// constant, for example $123456789, which has one hex digit too many.
constexpr const char* SInvalidCharacter = "Invalid character";                          // 65297
constexpr const char* SNumberExpected = "Number expected";                              // 65298
constexpr const char* SHexDigitExpected = "Hexadecimal digit expected";                 // 65299
constexpr const char* SNumberPointExponent = "Number, point or exponent expected";      // 65300
constexpr const char* SNumberExponent = "Number or exponent expected";                  // 65301
constexpr const char* SNumberMinus = "Number or minus expected";                        // 65302
constexpr const char* SGreaterOrEqual = "\">\" or \"=\" expected";                      // 65303
constexpr const char* SEndOfString = "End of string constant not found (end of line)";  // 65304
constexpr const char* SInvalidHex = "Invalid hexadezimal constant \"%s\"";              // 65305
constexpr const char* SInvalidChar = "Invalid char constant \"%s\"";                    // 65306
constexpr const char* SInvalidInteger = "Invalid integer constant \"%s\"";              // 65307
constexpr const char* SInvalidFloat = "Invalid floating point constant \"%s\"";         // 65308
constexpr const char* SEqualExpected = "\"=\" expected";                                // 65327

TCharSet Chars(std::string_view list) {
  TCharSet set;
  for (char c : list) set.set(static_cast<unsigned char>(c));
  return set;
}

// Both ends are included. Counting in an int lets the loop stop even when the upper end is byte
// 255.
TCharSet Range(char from, char to) {
  TCharSet set;
  for (int c = static_cast<unsigned char>(from); c <= static_cast<unsigned char>(to); ++c) set.set(c);
  return set;
}

const TCharSet kBlanks = Chars("\t\n\r ");
const TCharSet kDigits = Range('0', '9');
const TCharSet kLetters = Range('A', 'Z') | Range('a', 'z') | Chars("_");
const TCharSet kHexDigits = kDigits | Range('A', 'F') | Range('a', 'f');
// What may follow a name, a number or a char or string constant.
const TCharSet kEndSet = kBlanks | Chars("()*+,-/:;<=>[]");
// What may follow ":", ">" or "<".
const TCharSet kOperatorEndSet = kBlanks | Chars("#$'()*+,-/:;<=>[]") | kDigits | kLetters;

// kCheck leaves the character for the next state or the next token, kSeek passes it, and kConsume
// passes it and collects it.
enum TKind { kCheck, kSeek, kConsume };
enum TFlags { fNone = 0, fMark = 1, fFinish = 2 };

class TStateMachine {
 public:
  // A state lists its transitions and then a default for any other character; each state needs
  // one, because Settle dereferences it. A token whose end shows only in the character after it
  // finishes with kCheck, so that this character is read again for the next token. A symbol
  // complete in itself finishes with kConsume.
  TStateMachine() {
    Add(sStart, kSeek, kBlanks, sStart);
    Add(sStart, kConsume, kLetters, sIdentifier, fMark);
    Add(sStart, kConsume, kDigits, sIntDigits, fMark);
    // The opening quote and the "#" are passed without being collected, so they never reach the
    // token's text. A "$" is collected and has to be cut off again at conversion.
    Add(sStart, kSeek, Chars("'"), sStringBody, fMark);
    Add(sStart, kSeek, Chars("#"), sCharHash, fMark);
    Add(sStart, kConsume, Chars(":"), sColon, fMark);
    Add(sStart, kConsume, Chars("*+-="), sNone, fMark | fFinish, aClassify);
    Add(sStart, kConsume, Chars("(),;[]"), sNone, fMark | fFinish, aClassify);
    Add(sStart, kConsume, Chars("/"), sSlash, fMark);
    Add(sStart, kConsume, Chars("<"), sLess, fMark);
    Add(sStart, kConsume, Chars(">"), sGreater, fMark);
    Add(sStart, kSeek, Chars("{"), sBraceComment);
    Add(sStart, kConsume, Chars("$"), sHexStart, fMark);
    Error(sStart, SInvalidCharacter);

    // The first closing brace ends the comment, however many were opened. A comment that is not
    // closed runs to the end of the text, and ReadToken then returns no token.
    Add(sBraceComment, kSeek, Chars("}"), sStart);
    Default(sBraceComment, kSeek, sBraceComment);

    Add(sSlash, kSeek, Chars("/"), sLineComment);
    Default(sSlash, kCheck, sNone, fFinish, aClassify);

    // The first slash was collected in sStart, before it was clear that a comment follows. Without
    // aDiscard it would stay in the buffer and the next name would come out as "/abc".
    Add(sLineComment, kSeek, Chars("\r"), sStart, fNone, aDiscard);
    Default(sLineComment, kSeek, sLineComment);

    Add(sCharHash, kConsume, kDigits, sCharDecimal);
    Add(sCharHash, kConsume, Chars("$"), sCharHexStart);
    Error(sCharHash, SNumberExpected);

    Add(sCharDecimal, kConsume, kDigits, sCharDecimal);
    // Another piece of the same string follows at once. The character is left unread so that
    // sStart opens the next piece with it, while the token keeps the text gathered so far:
    // 'ab'#13'cd' collects ab, then the character 13, then cd in one token.
    Add(sCharDecimal, kCheck, Chars("'"), sStart, fNone, aDecimalChar);
    Add(sCharDecimal, kCheck, Chars("#"), sStart, fNone, aDecimalChar);
    Add(sCharDecimal, kCheck, kEndSet, sNone, fFinish, aDecimalChar);
    Error(sCharDecimal, SInvalidCharacter);

    Add(sCharHexStart, kConsume, kHexDigits, sCharHexDigits);
    Error(sCharHexStart, SHexDigitExpected);

    Add(sCharHexDigits, kConsume, kHexDigits, sCharHexDigits);
    Add(sCharHexDigits, kCheck, Chars("'"), sStart, fNone, aHexChar);
    Add(sCharHexDigits, kCheck, Chars("#"), sStart, fNone, aHexChar);
    Add(sCharHexDigits, kCheck, kEndSet, sNone, fFinish, aHexChar);
    Error(sCharHexDigits, SHexDigitExpected);

    Add(sIdentifier, kConsume, kLetters | kDigits, sIdentifier);
    Add(sIdentifier, kCheck, kEndSet, sNone, fFinish, aClassify);
    Error(sIdentifier, SInvalidCharacter);

    Add(sIntDigits, kConsume, kDigits, sIntDigits);
    Add(sIntDigits, kConsume, Chars("."), sFraction);
    Add(sIntDigits, kConsume, Chars("Ee"), sExponentStart);
    // No sign belongs to a number: -5 reads as ttMinus followed by 5, and 1-2 as three tokens,
    // since "-" ends a number.
    Add(sIntDigits, kCheck, kEndSet, sNone, fFinish, aDecimalInteger);
    Error(sIntDigits, SNumberPointExponent);

    // Digits after the point are optional, so "5." is a float by itself, while "1..2" raises an
    // error at the second point.
    Add(sFraction, kConsume, kDigits, sFraction);
    Add(sFraction, kConsume, Chars("Ee"), sExponentStart);
    Add(sFraction, kCheck, kEndSet, sNone, fFinish, aFloat);
    Error(sFraction, SNumberExponent);

    Add(sExponentStart, kConsume, Chars("+-"), sExponentSign);
    Add(sExponentStart, kConsume, kDigits, sExponentDigits);
    Error(sExponentStart, SNumberMinus);

    Add(sExponentSign, kConsume, kDigits, sExponentDigits);
    Error(sExponentSign, SNumberExpected);

    Add(sExponentDigits, kConsume, kDigits, sExponentDigits);
    Add(sExponentDigits, kCheck, kEndSet, sNone, fFinish, aFloat);
    Error(sExponentDigits, SNumberExpected);

    Add(sHexStart, kConsume, kHexDigits, sHexDigits);
    Error(sHexStart, SHexDigitExpected);

    Add(sHexDigits, kConsume, kHexDigits, sHexDigits);
    Add(sHexDigits, kCheck, kEndSet, sNone, fFinish, aHexInteger);
    Error(sHexDigits, SHexDigitExpected);

    // Comment openers have no meaning inside a string. A CR falls to the error below, so a string
    // that is not closed is reported at the CR and not somewhere further on.
    Add(sStringBody, kConsume, ~Chars("\r'"), sStringBody);
    Add(sStringBody, kSeek, Chars("'"), sStringQuote);
    Error(sStringBody, SEndOfString);

    // The first quote of a pair was passed and the second is collected here, so 'it''s' yields
    // it's. A lone '' reaches aAppendString with an empty buffer and becomes an empty string
    // constant.
    Add(sStringQuote, kConsume, Chars("'"), sStringBody);
    Add(sStringQuote, kCheck, Chars("#"), sStart, fNone, aAppendString);
    Add(sStringQuote, kCheck, kEndSet, sNone, fFinish, aAppendString);
    Error(sStringQuote, SInvalidCharacter);

    for (TStateId state : {sColon, sGreater}) {
      // Has to come before the end set, which also holds "=": the first match wins, and in the
      // other order ":=" would be read as ":" and "=". The same goes for "<=" and "<>" below.
      Add(state, kConsume, Chars("="), sNone, fFinish, aClassify);
      Add(state, kCheck, kOperatorEndSet, sNone, fFinish, aClassify);
      Error(state, SEqualExpected);
    }

    Add(sLess, kConsume, Chars("="), sNone, fFinish, aClassify);
    Add(sLess, kConsume, Chars(">"), sNone, fFinish, aClassify);
    Add(sLess, kCheck, kOperatorEndSet, sNone, fFinish, aClassify);
    Error(sLess, SGreaterOrEqual);

    // Comes last because settling reads the complete transition lists and the defaults.
    for (TState& state : states_) state.Settle();
  }

  const TState& Start() const { return states_[sStart]; }

 private:
  std::unique_ptr<TTransition> Make(TKind kind, TStateId next, int flags, TAction action) {
    std::unique_ptr<TTransition> transition;
    switch (kind) {
      case kCheck:
        transition = std::make_unique<TCheckTransition>();
        break;
      case kSeek:
        transition = std::make_unique<TSeekTransition>();
        break;
      case kConsume:
        transition = std::make_unique<TConsumeTransition>();
        break;
    }
    // Next is an address inside states_, so a machine must not be moved once it is built. Machine
    // keeps its one instance in place.
    transition->Next = next == sNone ? nullptr : &states_[next];
    transition->MarkStart = flags & fMark;
    transition->Finish = flags & fFinish;
    transition->Action = action;
    return transition;
  }

  // Appends to the state's list, so the order of the calls for one state is their precedence
  // wherever their sets overlap.
  void Add(TStateId state, TKind kind, TCharSet chars, TStateId next, int flags = fNone,
           TAction action = aNone) {
    auto transition = Make(kind, next, flags, action);
    transition->Chars = chars;
    states_[state].Transitions.push_back(std::move(transition));
  }

  void Default(TStateId state, TKind kind, TStateId next, int flags = fNone, TAction action = aNone) {
    states_[state].Default = Make(kind, next, flags, action);
  }

  // Fills the same slot as Default, so a state has one or the other and a later call replaces the
  // earlier one.
  void Error(TStateId state, const char* message) {
    states_[state].Default = std::make_unique<TErrorTransition>(message);
  }

  std::array<TState, kStateCount> states_;
};

// Built on first use, which the engine's start-up forces; read-only afterwards.
const TStateMachine& Machine() {
  // A local static is constructed once, even when several threads arrive here together.
  static const TStateMachine machine;
  return machine;
}
// Has to stay below the character sets: they are set up in order of definition, and the machine's
// constructor copies from them.
[[maybe_unused]] const TStateMachine& builtAtStartUp = Machine();

// Value of hex digits (after the "$"); false when it does not fit in 32 bits.
bool HexValue(std::string_view digits, uint32_t& value) {
  // Leading zeros do not count against the width: 000000041 gives 65, while 123456789 needs more
  // than 32 bits and is refused.
  const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return error == std::errc() && rest == digits.data() + digits.size();
}

// Like HexValue, but decimal and with an upper limit. On a range error from_chars leaves value
// untouched, so the comparison with the limit must come after the error test.
bool DecimalValue(std::string_view digits, uint32_t limit, uint32_t& value) {
  const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  return error == std::errc() && rest == digits.data() + digits.size() && value <= limit;
}

// The decimal exponent of a float's magnitude: the written exponent plus the digits before the point, less
// the zeros after it before the first other digit (0 for a mantissa of zeros). The written exponent is cut
// off far beyond either end of the range, so that no sum overflows whatever the number of its digits.
int64_t DecimalMagnitude(std::string_view text) {
  constexpr int64_t kFarBeyondTheRange = 1000000000000;  // more than any text's length plus 4932
  const size_t e = std::min(text.find_first_of("Ee"), text.size());
  int64_t exponent = 0;
  bool negative = false;
  for (size_t i = e + 1; i < text.size(); ++i) {
    if (text[i] == '-' || text[i] == '+') {
      negative = text[i] == '-';
    } else {
      // Capping at each digit keeps the running value low enough that ten times it plus a digit
      // fits in 64 bits.
      exponent = std::min(exponent * 10 + (text[i] - '0'), kFarBeyondTheRange);
    }
  }
  const std::string_view mantissa = text.substr(0, e);
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0;
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  // For 123.4E2, first is 0 and point is 3, so the shift is 3 and the result 5. For 0.0012E5,
  // first is 4 and point is 1, so the shift is -2 and the result 3.
  const int64_t shift =
      first < point ? static_cast<int64_t>(point - first) : -static_cast<int64_t>(first - point - 1);
  return (negative ? -exponent : exponent) + shift;
}

// A float with "." as the separator, in extended precision, then rounded to a double. A value too large for a
// double becomes infinity; only one beyond the extended range fails. One too small for it is zero.
bool FloatValue(const std::string& text, double& value) {
  long double extended = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), extended);
  if (rest != text.data() + text.size()) return false;
  // from_chars reports too large and too small with the same error and stores nothing, so the sign
  // of the magnitude decides: 1E5000 gives 5001 and fails, 1E-5000 gives -4999 and becomes zero.
  if (error == std::errc::result_out_of_range) {
    if (DecimalMagnitude(text) > 0) return false;
    extended = 0;
  } else if (error != std::errc()) {
    return false;
  }
  value = static_cast<double>(extended);
  return true;
}

}  // namespace

// The text is copied, so the caller's need not outlive the tokenizer. The added CR counts as a
// blank: it finishes a name, number or closed string at the very end of the text, and it ends a
// line comment there.
TTokenizer::TTokenizer(std::string_view text) : text_(text) {
  text_ += '\r';
}

// The steps for a character run in a fixed order: error, mark, collect, advance, action, finish.
// Collecting precedes the action so that a symbol finished by its own last character, such as
// ":=", is complete in the buffer when it is classified.
std::optional<TToken> TTokenizer::ReadToken() {
  TToken token;
  const TState* state = &Machine().Start();
  std::string buffer;
  const int length = static_cast<int>(text_.size());
  while (scanIndex_ <= length && state) {
    const char c = text_[scanIndex_ - 1];
    const TTransition& t = state->Lookup(static_cast<unsigned char>(c));
    // Thrown before the index moves, so the position is that of the offending character. A "!"
    // where a token should start gives: Invalid character ("!", 33).
    if (const char* message = t.message) {
      throw ESyntaxError(FillMessage("%s (\"%s\", %d)", {message, std::string_view(&c, 1),
                                                         std::to_string(static_cast<unsigned char>(c))}),
                         scanIndex_);
    }
    if (t.MarkStart) token.Position = scanIndex_;
    if (t.consumes) buffer += c;
    if (t.seeks) ++scanIndex_;
    if (t.Action != aNone) {
      // Conversion errors point at the character after the constant, the one that ended it.
      auto fail = [&](const char* pattern) {
        // The buffer is cleared only after the switch, so the message still quotes the whole
        // constant as collected: $ and digits for a hex one, but no "#" for a character.
        throw ESyntaxError(FillMessage(pattern, {buffer}), scanIndex_);
      };
      switch (t.Action) {
        case aClassify:
          token.Kind = KindOfWord(buffer);
          // Only a name keeps its text: Begin gives ttBegin with an empty Text, Foo gives ttName
          // with FOO.
          if (token.Kind == ttName) token.Text = UpperCase(buffer);
          break;
        case aHexInteger: {
          uint32_t value;
          if (!HexValue(std::string_view(buffer).substr(1), value)) fail(SInvalidHex);
          token.IntValue = static_cast<int32_t>(value);  // eight digits with the top bit set are negative
          token.Kind = ttIntConst;
          break;
        }
        case aDecimalInteger: {
          uint32_t value;
          // Decimal constants stop at the largest int32_t, whereas hexadecimal ones may use all 32
          // bits, so that $FFFFFFFF reads as -1.
          if (!DecimalValue(buffer, 2147483647u, value)) fail(SInvalidInteger);
          token.IntValue = static_cast<int32_t>(value);
          token.Kind = ttIntConst;
          break;
        }
        case aFloat:
          if (!FloatValue(buffer, token.FloatValue)) fail(SInvalidFloat);
          token.Kind = ttFloatConst;
          break;
        case aDecimalChar:
        case aHexChar: {
          uint32_t value;
          // Either notation must name a single byte: #255 and #$FF pass, #256 and #$100 fail.
          const bool ok = t.Action == aDecimalChar
                              ? DecimalValue(buffer, 255, value)
                              : HexValue(std::string_view(buffer).substr(1), value) && value <= 255;
          if (!ok) fail(SInvalidChar);
          // Appended rather than assigned, because earlier pieces of the same string may already
          // be in Text.
          token.Text += static_cast<char>(value);
          token.Kind = ttStringConst;
          break;
        }
        case aAppendString:
          token.Text += buffer;
          token.Kind = ttStringConst;
          break;
        case aNone:
        case aDiscard:
          break;
      }
      // The next piece of a string, or the token after a line comment, must start with nothing
      // collected.
      buffer.clear();
    }
    if (t.Finish) return token;
    state = t.Next;
  }
  // Reached when the text runs out in blanks or comments. The scan index stays past the end, so
  // further calls return none as well.
  return std::nullopt;
}

namespace {

// Entries must be in upper case, since KindOfWord compares an upper-case copy, and no longer than
// kLongestWord, or they are never found. Their index must fit the int8_t slots of kWordTable.
constexpr std::pair<std::string_view, TTokenKind> kWords[] = {
    {"(", ttLParen},    {")", ttRParen},      {"*", ttStar},          {"+", ttPlus},
    {",", ttComma},     {"-", ttMinus},       {"/", ttSlash},         {":", ttColon},
    {":=", ttAssign},   {";", ttSemicolon},   {"<", ttLess},          {"<=", ttLessEqual},
    {"<>", ttNotEqual}, {"=", ttEqual},       {">", ttGreater},       {">=", ttGreaterEqual},
    {"[", ttLBracket},  {"]", ttRBracket},    {"ADD", ttAdd},         {"ARRAY", ttArray},
    {"ALL", ttAll},     {"BEGIN", ttBegin},   {"BOOLEAN", ttBoolean}, {"CONST", ttConst},
    {"DO", ttDo},       {"DOWNTO", ttDownTo}, {"DIV", ttDiv},         {"END", ttEnd},
    {"ELSE", ttElse},   {"FOR", ttFor},       {"FALSE", ttFalse},     {"FLOAT", ttFloat},
    {"FUNC", ttFunc},   {"IF", ttIf},         {"INTEGER", ttInteger}, {"AND", ttAnd},
    {"MULT", ttMult},   {"MOD", ttMod},       {"NOT", ttNot},         {"OR", ttOr},
    {"OPEN", ttOpen},   {"REPEAT", ttRepeat}, {"STRING", ttString},   {"SCRIPT", ttScript},
    {"THEN", ttThen},   {"TO", ttTo},         {"TRUE", ttTrue},       {"UNTIL", ttUntil},
    {"VAR", ttVar},     {"VOID", ttVoid},     {"WHILE", ttWhile},     {"XOR", ttXor},
};

constexpr size_t kLongestWord = 7;  // BOOLEAN, INTEGER

// The words by a hash of their length and end letters, in a table of open addressing made while compiling:
// each holds the word's place in kWords, or -1.
constexpr size_t kWordSlots = 128;

// The word must not be empty, as its first and last characters are read. Words alike in length and
// both ends share a slot: ADD and AND each give 111 + 325 + 68 = 504, which leaves 120.
constexpr size_t WordHash(std::string_view word) {
  return (word.size() * 37 + static_cast<unsigned char>(word.front()) * 5 +
          static_cast<unsigned char>(word.back())) %
         kWordSlots;
}

// A word whose slot is taken moves to the next free one, so ADD sits in 120 and AND in 121. There
// must be more slots than words, because a lookup ends at an empty slot and would circle forever
// in a full table.
constexpr auto kWordTable = [] {
  std::array<int8_t, kWordSlots> table{};
  table.fill(-1);
  for (size_t i = 0; i < std::size(kWords); ++i) {
    size_t slot = WordHash(kWords[i].first);
    while (table[slot] >= 0) slot = (slot + 1) % kWordSlots;
    table[slot] = static_cast<int8_t>(i);
  }
  return table;
}();

}  // namespace

// Every name and symbol the tokenizer reads comes here, so the word is looked up by hash, in an upper-case
// copy made on the stack.
TTokenKind TTokenizer::KindOfWord(std::string_view word) const {
  // An empty word has no characters to hash, and a longer one cannot be a keyword and would
  // overrun the buffer.
  if (word.empty() || word.size() > kLongestWord) return ttName;
  char buffer[kLongestWord];
  for (size_t i = 0; i < word.size(); ++i) buffer[i] = UpperAscii(word[i]);
  const std::string_view upper(buffer, word.size());
  for (size_t slot = WordHash(upper); kWordTable[slot] >= 0; slot = (slot + 1) % kWordSlots) {
    const auto& [text, kind] = kWords[kWordTable[slot]];
    // The hash alone proves nothing: the name ACD also starts at slot 120, is compared with ADD,
    // AND and XOR, and ends as ttName at the empty slot 123.
    if (text == upper) return kind;
  }
  return ttName;
}

void TTokenizer::Next() {
  if (lookahead_) {
    current_ = std::move(lookahead_);
    // An optional that was moved from still counts as holding a value, so without the reset the
    // next call would hand out the emptied token.
    lookahead_.reset();
  } else {
    current_ = ReadToken();
  }
}

// Scans at most one token ahead and keeps it for Next; a lexical error in that token is raised
// here already. When there is no current token, as after Accept, this looks at the token the next
// Check will take.
bool TTokenizer::PeekNext(TTokenKind kind) {
  if (!lookahead_) lookahead_ = ReadToken();
  return lookahead_ && lookahead_->Kind == kind;
}

// Accept leaves the position in place when it drops a token, so an error raised right after it
// still points at that token. Peeking does not change the position.
void TTokenizer::Error(std::string_view message) const {
  throw ESyntaxError(message, lastPosition_);
}

}  // namespace halvane
