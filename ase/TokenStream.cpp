#include "ase/TokenStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "math/DecimalSeparator.h"

namespace halvane {

namespace {

// NUL, TAB, LF, CR and space; nothing else separates tokens.
constexpr bool IsDelimiter(unsigned char c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

constexpr unsigned char UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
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

std::string ErrnoText(const std::string& what, const std::string& fileName) {
  return what + " \"" + fileName + "\": " + std::strerror(errno);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const unsigned char u = UpperAscii(static_cast<unsigned char>(c));
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// For a number that from_chars finds beyond the single range: whether its
// magnitude is huge (true) or tiny (false), from its decimal exponent.
bool IsHuge(std::string_view mantissa, std::string_view exponent) {
  int64_t scale = 0;  // the power of ten of the first significant digit, roughly
  size_t i = 0;
  while (i < mantissa.size() && (mantissa[i] == '0')) ++i;
  if (i < mantissa.size() && IsDigit(mantissa[i])) {
    while (i < mantissa.size() && IsDigit(mantissa[i])) ++i, ++scale;
  } else if (i < mantissa.size()) {
    ++i;  // the separator
    while (i < mantissa.size() && mantissa[i] == '0') ++i, --scale;
  }
  int64_t power = 0;
  size_t j = 0;
  bool negative = false;
  if (j < exponent.size() && (exponent[j] == '+' || exponent[j] == '-')) negative = exponent[j++] == '-';
  for (; j < exponent.size() && power < 1000000; ++j) power = power * 10 + (exponent[j] - '0');
  return scale + (negative ? -power : power) > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The stream

TTokenStream::TTokenStream(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(ErrnoText("Cannot open file", fileName));
  // Only regular files: a folder cannot be read and a device may never end.
  struct stat info {};
  const bool statted = ::fstat(fd, &info) == 0;
  if (!statted || !S_ISREG(info.st_mode)) {
    const std::string message = statted ? "Cannot read file \"" + fileName + "\": not a regular file"
                                        : ErrnoText("Cannot read file", fileName);
    ::close(fd);
    throw std::runtime_error(message);
  }
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string message = ErrnoText("Cannot read file", fileName);
      ::close(fd);
      throw std::runtime_error(message);
    }
    if (got == 0) break;  // the file shrank while we read it
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  text.resize(done);
  SetText(std::move(text));
}

TTokenStream TTokenStream::FromText(std::string_view text) {
  TTokenStream stream;
  stream.SetText(std::string(text));
  return stream;
}

void TTokenStream::SetText(std::string text) {
  // The text ends at the first NUL byte, whatever follows it. Line ends need
  // no rewriting: CR and LF both separate tokens.
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  buffer_ = std::move(text);
  cursor_ = 0;
  depth_ = 0;
}

std::string_view TTokenStream::NextToken() {
  const char* const begin = buffer_.data();
  const char* const end = begin + buffer_.size();
  const char* p = begin + cursor_;
  while (p < end && IsDelimiter(static_cast<unsigned char>(*p))) ++p;
  const char* const start = p;
  while (p < end && !IsDelimiter(static_cast<unsigned char>(*p))) ++p;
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
  size_t digits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  size_t separatorAt = std::string_view::npos;
  if (i < token.size() && token[i] == separator) {
    separatorAt = i++;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  }
  if (digits == 0) FailConversion(token, "floating point");
  const size_t mantissaEnd = i;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) FailConversion(token, "floating point");
  }
  if (i != token.size()) FailConversion(token, "floating point");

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
    const size_t mantissaLength = mantissaEnd - mantissaStart;
    const std::string_view exponent = mantissaEnd < token.size() ? token.substr(mantissaEnd + 1) : "";
    value =
        IsHuge(number.substr(0, mantissaLength), exponent) ? std::numeric_limits<float>::infinity() : 0.0f;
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

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(static_cast<unsigned char>(a[i])) != UpperAscii(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

namespace {

uint32_t KeywordHash(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a over the upper-cased bytes
  for (const char c : text) hash = (hash ^ UpperAscii(static_cast<unsigned char>(c))) * 16777619u;
  return hash;
}

}  // namespace

TKeywordTable::TKeywordTable(std::initializer_list<std::string_view> keywords) {
  uint32_t size = 16;
  while (size < 4 * keywords.size()) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
  for (const std::string_view keyword : keywords) {
    keywords_.emplace_back(keyword);
    minLength_ = std::min(minLength_, keyword.size());
    maxLength_ = std::max(maxLength_, keyword.size());
    uint32_t slot = KeywordHash(keyword) & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<int16_t>(keywords_.size());
  }
}

int TKeywordTable::Find(std::string_view token) const {
  // Every ASE keyword starts with "*"; numbers, labels and names fall out here.
  if (token.size() < minLength_ || token.size() > maxLength_ || token[0] != '*') return -1;
  uint32_t slot = KeywordHash(token) & mask_;
  while (slots_[slot] != 0) {
    const int id = slots_[slot] - 1;
    if (SameText(keywords_[static_cast<size_t>(id)], token)) return id;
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
