#include "ase/TokenStream.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "files/RegularFile.h"
#include "math/DecimalSeparator.h"
#include "math/TextCase.h"

namespace halvane {

namespace {

// TAB, LF, CR and space separate tokens, and so does NUL, which also ends the
// text. A table, as the tokenizer asks it for every byte of the file.
enum TCharKind : uint8_t { ckToken, ckSeparator, ckEnd };
constexpr std::array<TCharKind, 256> charKinds = [] {
  std::array<TCharKind, 256> table{};
  for (const int c : {9, 10, 13, 32}) table[static_cast<size_t>(c)] = ckSeparator;
  table[0] = ckEnd;
  return table;
}();

// The length of the token at p: eight bytes at a time look for a byte below
// "!" (every separator and NUL is one); a control character among them that
// is not a separator belongs to the token. Reads up to seven bytes past the
// text's end, which the block's padding holds.
static_assert(std::endian::native == std::endian::little);
inline size_t TokenLength(const char* p) {
  size_t n = 0;
  for (;;) {
    uint64_t bytes;
    std::memcpy(&bytes, p + n, sizeof bytes);
    const uint64_t low = (bytes - 0x2121212121212121ull) & ~bytes & 0x8080808080808080ull;
    if (low == 0) {
      n += 8;
      continue;
    }
    n += static_cast<size_t>(std::countr_zero(low)) / 8;
    if (charKinds[static_cast<unsigned char>(p[n])] != ckToken) return n;
    ++n;
  }
}

bool separatorChosen = false;  // GUI thread only, like the separator itself

std::string Quoted(std::string_view token) {
  std::string text;
  text.reserve(token.size() + 2);
  text += '"';
  text += token;
  text += '"';
  return text;
}

[[noreturn]] void FailConversion(std::string_view token, const char* kind) {
  throw std::runtime_error("'" + std::string(token) + "' is not a valid " + kind + " value");
}

std::string FileError(const std::string& what, const std::string& fileName, const TReadOnlyFile& file) {
  return what + " \"" + fileName + "\": " + file.Reason();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = UpperAscii(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// For a number that from_chars finds beyond the single range: whether its
// magnitude is huge (true) or tiny (false), from the position of its first
// significant digit and its exponent (saturated, so far beyond either limit).
bool IsHuge(std::string_view mantissa, int exponent) {
  int64_t scale = 0;
  size_t i = 0;
  while (i < mantissa.size() && mantissa[i] == '0') ++i;
  if (i < mantissa.size() && IsDigit(mantissa[i])) {
    while (i < mantissa.size() && IsDigit(mantissa[i])) ++i, ++scale;
  } else if (i < mantissa.size()) {
    ++i;  // the separator
    while (i < mantissa.size() && mantissa[i] == '0') ++i, --scale;
  }
  return scale + exponent > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The stream

TTokenStream::TTokenStream(const std::string& fileName) {
  // Only regular files: a folder cannot be read and a FIFO or device may
  // never end.
  TReadOnlyFile file;
  if (!file.Open(fileName)) throw std::runtime_error(FileError("Cannot open file", fileName, file));
  TBlock text = NewBlock(static_cast<size_t>(file.Size()) + kPadding);
  if (!file.Read(text.get(), file.Size()))
    throw std::runtime_error(FileError("Cannot read file", fileName, file));
  SetText(std::move(text));
}

TTokenStream::TBlock TTokenStream::NewBlock(size_t size) {
  void* block =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED)
    throw std::runtime_error("Not enough memory for a text of " + std::to_string(size) + " bytes");
  return TBlock(static_cast<char*>(block), TTextBlockRelease{size});
}

void TTextBlockRelease::operator()(char* block) const {
  ::munmap(block, size);
}

TTokenStream TTokenStream::FromText(std::string_view text) {
  TTokenStream stream;
  TBlock copy = NewBlock(text.size() + kPadding);
  std::memcpy(copy.get(), text.data(), text.size());
  stream.SetText(std::move(copy));
  return stream;
}

void TTokenStream::SetText(TBlock text) {
  // The NULs after the text (a new block is zero-filled) stop the scanning
  // loops without a bounds check; the first NUL of the file, if any, stops
  // them the same way, so the text ends there. Line ends need no rewriting:
  // CR and LF both separate tokens.
  listEntryBudget_ = text.get_deleter().size;
  materialEntryBudget_ = std::max(listEntryBudget_, kMaterialEntryAllowance);
  buffer_ = std::move(text);
  cursor_ = 0;
  depth_ = 0;
}

std::string_view TTokenStream::NextToken() {
  const char* const begin = buffer_.get();
  const char* p = begin + cursor_;
  while (charKinds[static_cast<unsigned char>(*p)] == ckSeparator) ++p;
  const char* const start = p;
  p += TokenLength(p);
  // At the end of the text p stays on the NUL, so every later call is empty too.
  cursor_ = static_cast<size_t>(p - begin);
  const std::string_view token(start, static_cast<size_t>(p - start));
  if (token.size() == 1) {
    if (token[0] == '{') {
      ++depth_;
    } else if (token[0] == '}') {
      if (depth_ == 0) FailBrackets();
      --depth_;
    }
  }
  return token;
}

// ---------------------------------------------------------------------------
// Values

std::string StripQuotes(std::string_view s) {
  if (!s.empty() && (s.front() == '\'' || s.front() == '"')) s.remove_prefix(1);
  if (!s.empty() && (s.back() == '\'' || s.back() == '"')) s.remove_suffix(1);
  return std::string(s);
}

int32_t ReadInteger(std::string_view token) {
  // Indices and counts: up to nine plain digits, which cannot overflow.
  if (!token.empty() && token.size() <= 9) {
    uint32_t value = 0;
    size_t i = 0;
    for (; i < token.size(); ++i) {
      const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(token[i])) - '0';
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (i == token.size()) return static_cast<int32_t>(value);
  }
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const bool hex = i < token.size() && token[i] == '$';
  if (hex) ++i;
  if (i == token.size()) FailConversion(token, "integer");
  // One more than the largest magnitude, so that -2147483648 still fits.
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < token.size(); ++i) {
    const int digit = hex ? HexDigit(token[i]) : (IsDigit(token[i]) ? token[i] - '0' : -1);
    if (digit < 0) FailConversion(token, "integer");
    value = value * (hex ? 16 : 10) + digit;
    if (value > limit) FailConversion(token, "integer");
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) FailConversion(token, "integer");
  return static_cast<int32_t>(value);
}

float ReadReal(std::string_view token) {
  if (!separatorChosen) {
    separatorChosen = true;
    SetDecimalSeparator(token.find(',') != std::string_view::npos ? ',' : '.');
  }
  const char separator = DecimalSeparator();

  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const size_t mantissaStart = i;
  // The digits as an integer while they fit, for the exact fast path below.
  uint64_t mantissa = 0;
  size_t digits = 0;
  int fractionDigits = 0;
  while (i < token.size() && IsDigit(token[i])) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(token[i++] - '0');
    ++digits;
  }
  size_t separatorAt = std::string_view::npos;
  if (i < token.size() && token[i] == separator) {
    separatorAt = i++;
    while (i < token.size() && IsDigit(token[i])) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(token[i++] - '0');
      ++digits;
      ++fractionDigits;
    }
  }
  if (digits == 0) FailConversion(token, "floating point");
  const size_t mantissaEnd = i;
  int exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negativeExponent = token[i++] == '-';
    size_t exponentDigits = 0;
    while (i < token.size() && IsDigit(token[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
      ++i;
      ++exponentDigits;
    }
    if (exponentDigits == 0) FailConversion(token, "floating point");
    if (negativeExponent) exponent = -exponent;
  }
  if (i != token.size()) FailConversion(token, "floating point");

  // Exports write short numbers ("-0.0712"): when the digits fit a single
  // exactly and so does the power of ten, one single multiplication or
  // division is already correctly rounded.
  static constexpr float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const int scale = exponent - fractionDigits;
  if (digits <= 19 && mantissa <= (uint64_t{1} << 24) && scale >= -10 && scale <= 10) {
    const float m = static_cast<float>(mantissa);
    const float value = scale < 0 ? m / powersOfTen[-scale] : m * powersOfTen[scale];
    return negative ? -value : value;
  }

  // from_chars reads "." only and no "+": hand it the unsigned part, with a
  // decimal comma rewritten in a copy.
  std::string_view number = token.substr(mantissaStart);
  char local[64];
  std::string longCopy;
  if (separatorAt != std::string_view::npos && separator != '.') {
    char* copy = local;
    if (number.size() > sizeof local) {
      longCopy.assign(number);
      copy = longCopy.data();
    } else {
      std::memcpy(local, number.data(), number.size());
    }
    copy[separatorAt - mantissaStart] = '.';
    number = std::string_view(copy, number.size());
  }
  float value = 0.0f;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    const bool huge = IsHuge(number.substr(0, mantissaEnd - mantissaStart), exponent);
    value = huge ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
    FailConversion(token, "floating point");
  }
  return negative ? -value : value;
}

bool DecimalSeparatorChosen() {
  return separatorChosen;
}

void ForgetDecimalSeparatorChoice() {
  separatorChosen = false;
  SetDecimalSeparator('.');
}

std::string ReadQuoted(TTokenStream& stream) {
  return ReadQuotedFrom(stream, stream.NextToken());
}

std::string ReadQuotedFrom(TTokenStream& stream, std::string_view firstToken) {
  std::string value(firstToken);
  std::string_view last = firstToken;
  while (last.empty() || last.back() != '"') {
    last = stream.NextToken();
    if (last.empty()) throw std::runtime_error("Unterminated string!");
    value += ' ';
    value += last;
  }
  return StripQuotes(value);
}

// ---------------------------------------------------------------------------
// Keywords and patterns

namespace {

// The length and four upper-cased bytes from the end and the middle, where
// ASE keywords ("*MESH_FACE", "*MESH_FACENORMAL", ...) differ; a collision
// costs one more comparison. The token has at least one byte.
uint32_t KeywordHash(std::string_view text) {
  const size_t n = text.size();
  auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(UpperAscii(text[i]))); };
  uint32_t hash = static_cast<uint32_t>(n);
  hash = hash * 31 + at(n - 1);
  hash = hash * 31 + at(n > 1 ? n - 2 : 0);
  hash = hash * 31 + at(n / 2);
  hash = hash * 31 + at(n * 3 / 4);
  return hash ^ (hash >> 7);
}

}  // namespace

TKeywordTable::TKeywordTable(std::initializer_list<std::string_view> keywords)
    : TKeywordTable(std::vector<std::string>(keywords.begin(), keywords.end())) {}

TKeywordTable::TKeywordTable(const std::vector<std::string>& keywords) : keywords_(keywords) {
  uint32_t size = 16;
  while (size < 4 * keywords_.size()) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
  for (size_t id = 0; id < keywords_.size(); ++id) {
    const std::string& keyword = keywords_[id];
    minLength_ = std::min(minLength_, keyword.size());
    maxLength_ = std::max(maxLength_, keyword.size());
    uint32_t slot = KeywordHash(keyword) & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<int16_t>(id + 1);
  }
}

int TKeywordTable::Find(std::string_view token) const {
  // Every ASE keyword starts with "*"; numbers, labels and names fall out here.
  if (token.size() < minLength_ || token.size() > maxLength_ || token[0] != '*') return -1;
  uint32_t slot = KeywordHash(token) & mask_;
  while (slots_[slot] != 0) {
    const int id = slots_[slot] - 1;
    if (SameIgnoringCase(keywords_[static_cast<size_t>(id)], token)) return id;
    slot = (slot + 1) & mask_;
  }
  return -1;
}

void FailNoBlock(std::string_view token) {
  throw std::runtime_error("Can't deal with this! (Token: " + Quoted(token) + ")");
}

void FailBrackets() {
  throw std::runtime_error("Brackets do not match!");
}

void FailListToken(std::string_view prefix, std::string_view token) {
  throw std::runtime_error(std::string(prefix) + Quoted(token) + ")");
}

}  // namespace halvane
