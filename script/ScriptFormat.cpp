#include "script/ScriptFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "math/DecimalSeparator.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptFormatSettings.h"
#include "script/ScriptVariant.h"

namespace halvane {

namespace {

// Extended precision carries about 19 significant digits; like the classic
// run-time library we show at most 18 and pad with zeros beyond them.
constexpr int kMaxPrecision = 18;
constexpr int kGeneralPrecision = 15;
constexpr int kExponentPrecision = 15;
constexpr int kFixedDecimals = 2;
constexpr int kStringLimit = 255;

// Enough digits that rounding them half away from zero at any position up to
// kMaxPrecision gives the same result as rounding the exact binary value.
constexpr int kExactDigits = 40;

// A finite magnitude as decimal digits: value = d0.d1d2... * 10^Exponent.
// Trailing zeros are dropped, so Count == 0 means zero.
struct TDecimal {
  // Characters, not numbers. Entries at or past Count may be left over from before a rounding and
  // must not be read as digits.
  std::array<char, kExactDigits> Digits{};
  int Count = 0;
  int Exponent = 0;

  // The digit that stands for 10^power.
  char DigitAt(int power) const {
    // Powers outside the kept digits read as '0', so writers can pad without bounds tests: 1200 is
    // held as "12" with Exponent 3, and power 1 gives index 2, a zero.
    const int index = Exponent - power;
    return index >= 0 && index < Count ? Digits[index] : '0';
  }
};

void StripZeros(TDecimal& d) {
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  // Zero gets one form. Otherwise 0.001 rounded to two decimals would keep Exponent -3 and mislead
  // the writers that start from it.
  if (d.Count == 0) d.Exponent = 0;
}

// Expects a finite, non-negative value, since the fixed text positions below hold for nothing
// else.
TDecimal Decompose(long double magnitude) {
  TDecimal d;
  if (magnitude == 0) return d;
  char text[kExactDigits + 16];
  std::snprintf(text, sizeof text, "%.*Le", kExactDigits - 1, magnitude);
  // text is "d.ddd...e+XX"
  d.Digits[0] = text[0];
  for (int i = 1; i < kExactDigits; ++i) d.Digits[i] = text[i + 1];
  d.Count = kExactDigits;
  // The first digit, the point, 39 more digits and the "e" fill indexes 0 to 41, so the signed
  // exponent starts at 42.
  d.Exponent = std::atoi(text + kExactDigits + 2);
  StripZeros(d);
  return d;
}

// Keeps the first keep digits, rounding half away from zero as the classic
// library's texts do (0.125 with two decimals is 0.13).
void RoundTo(TDecimal& d, int keep) {
  if (keep >= d.Count) return;
  // The first digit lies more than one place below the last one wanted, so it cannot round up:
  // 0.0006 with two decimals has keep -1 and becomes zero. With keep 0 it still can: 0.006 becomes
  // 0.01.
  if (keep < 0) {
    d = TDecimal{};
    return;
  }
  const bool up = d.Digits[keep] >= '5';
  d.Count = keep;
  if (up) {
    // The carry skips trailing nines, which become dropped zeros: 9.996 kept to three digits finds
    // only nines and turns into 1 with Exponent 1, that is 10.
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') --i;
    if (i >= 0) {
      ++d.Digits[i];
      d.Count = i + 1;
    } else {
      // All nines (or nothing kept): the value became the next power of ten.
      d.Digits[0] = '1';
      d.Count = 1;
      ++d.Exponent;
    }
  }
  StripZeros(d);
}

// Writes NaN and the infinities and returns true; callers test this first because the digit
// writers take finite values only.
bool AppendSpecial(std::string& out, long double value) {
  if (std::isnan(value)) {
    out += "NAN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
  } else {
    return false;
  }
  return true;
}

void AppendExponent(std::string& out, int exponent, bool plusSign, int minDigits) {
  out += 'E';
  if (exponent < 0) {
    out += '-';
    exponent = -exponent;
  } else if (plusSign) {
    out += '+';
  }
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%0*d", minDigits, exponent);
  out.append(digits, length);
}

// General form of a finite value: fixed while the integral digits fit in the
// precision and the value is at least 0.0001, else exponent form without
// padding; no trailing zeros.
void AppendGeneral(std::string& out, long double value, int precision) {
  TDecimal d = Decompose(std::fabs(value));
  RoundTo(d, precision);
  if (d.Count == 0) {
    out += '0';
    return;
  }
  if (value < 0) out += '-';
  const char separator = DecimalSeparator();
  // Tested after rounding, which can raise the exponent: 999999999999999.9 at 15 digits becomes
  // 1E15, not a 16-digit integer.
  if (d.Exponent >= precision || d.Exponent < -4) {
    out += d.Digits[0];
    if (d.Count > 1) {
      out += separator;
      out.append(d.Digits.data() + 1, d.Count - 1);
    }
    AppendExponent(out, d.Exponent, false, 1);
    return;
  }
  if (d.Exponent >= 0) {
    // DigitAt supplies the zeros dropped from the end, so 100, held as the single digit "1", still
    // prints three digits.
    for (int p = d.Exponent; p >= 0; --p) out += d.DigitAt(p);
    if (d.Count > d.Exponent + 1) {
      out += separator;
      out.append(d.Digits.data() + d.Exponent + 1, d.Count - d.Exponent - 1);
    }
  } else {
    out += '0';
    out += separator;
    // The zeros between the separator and the first digit: 0.00012 has Exponent -4, so three zeros
    // come before "12".
    out.append(-d.Exponent - 1, '0');
    out.append(d.Digits.data(), d.Count);
  }
}

void AppendScientific(std::string& out, long double value, int precision) {
  TDecimal d = Decompose(std::fabs(value));
  RoundTo(d, precision);
  if (value < 0 && d.Count > 0) out += '-';
  out += d.DigitAt(d.Exponent);
  if (precision > 1) {
    out += DecimalSeparator();
    // Pads with zeros up to the precision, unlike the general form: 1234.5 at four digits gives
    // 1.235E+003, and 2 gives 2.000E+000.
    for (int i = 1; i < precision; ++i) out += d.DigitAt(d.Exponent - i);
  }
  AppendExponent(out, d.Exponent, true, 3);
}

// The unsigned fixed text of |value| with the given decimals, optionally
// grouped by thousands. Returns whether the shown value is non-zero, which
// decides the sign. Magnitudes with more integral digits than we show
// significant ones fall back to the general form.
bool AppendFixedMagnitude(std::string& out, long double magnitude, int decimals, bool grouped) {
  TDecimal d = Decompose(magnitude);
  if (d.Exponent + 1 > kMaxPrecision) {
    AppendGeneral(out, magnitude, kGeneralPrecision);
    return true;
  }
  // Counts digits from the first significant one: 12.345 with two decimals has Exponent 1 and
  // keeps 4. The cap leaves zeros in the places beyond 18 digits.
  RoundTo(d, std::min(d.Exponent + 1 + decimals, kMaxPrecision));
  // Once the ASE reader has made "," the decimal separator, grouping with ","
  // as well would make 1,234,50 unreadable; the groups then take ".".
  char thousands = FormatSettings().ThousandSeparator;
  if (thousands == DecimalSeparator()) thousands = thousands == '.' ? ',' : '.';
  // Starts at the units at the latest, so values below 1 get their leading "0". Exponent is read
  // after rounding: 999.5 without decimals has become 1000 and is grouped as 1,000.
  for (int p = std::max(d.Exponent, 0); p >= 0; --p) {
    out += d.DigitAt(p);
    if (grouped && p > 0 && p % 3 == 0) out += thousands;
  }
  if (decimals > 0) {
    out += DecimalSeparator();
    for (int p = -1; p >= -decimals; --p) out += d.DigitAt(p);
  }
  return d.Count > 0;
}

void AppendFixed(std::string& out, long double value, int decimals, bool grouped) {
  std::string magnitude;
  // The magnitude is built first because only its rounded digits decide the sign: -0.001 with two
  // decimals prints 0.00, without a minus.
  if (AppendFixedMagnitude(magnitude, std::fabs(value), decimals, grouped) && value < 0) out += '-';
  out += magnitude;
}

void AppendMoney(std::string& out, long double value, int decimals) {
  std::string amount;
  const bool negative = AppendFixedMagnitude(amount, std::fabs(value), decimals, true) && value < 0;
  const TFormatSettings& settings = FormatSettings();
  // The negative form carries its own mark, so the amount goes in unsigned: -1234.5 gives
  // ($1,234.50). An amount that rounds to zero takes the positive form.
  for (char c : negative ? settings.NegCurrFormat : settings.CurrencyFormat) {
    if (c == '#') {
      out += amount;
    } else {
      out += c;
    }
  }
}

void AppendUnsigned(std::string& out, std::uint32_t value, int base, int minDigits) {
  char digits[16];
  int length = 0;
  do {
    digits[length++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  if (minDigits > length) {
    CheckStringLength(out.size() + minDigits);
    out.append(minDigits - length, '0');
  }
  while (length > 0) out += digits[--length];
}

// Reads the directives of one pattern; every failure names the whole pattern.
class TDirectiveReader {
 public:
  TDirectiveReader(std::string_view pattern, std::span<const TFormatArg> args)
      : pattern_(pattern), args_(args) {}

  void Append(std::string& out) {
    std::size_t i = 0;
    while (i < pattern_.size()) {
      const std::size_t percent = pattern_.find('%', i);
      if (percent == std::string_view::npos) {
        AppendWithinLimit(out, pattern_.substr(i));
        return;
      }
      AppendWithinLimit(out, pattern_.substr(i, percent - i));
      i = percent + 1;
      if (i == pattern_.size()) return;
      if (pattern_[i] == '%') {
        AppendWithinLimit(out, "%");
        ++i;
        continue;
      }
      i = AppendDirective(out, i);
    }
  }

 private:
  [[noreturn]] void Invalid() const {
    throw ERTE("Format '" + std::string(pattern_) + "' invalid or incompatible with argument");
  }

  // Every argument is taken here, "*" numbers included, so a "*" width or precision must stand
  // before its value in the list.
  const TFormatArg& NextArg() {
    if (next_ >= args_.size()) {
      throw ERTE("No argument for format '" + std::string(pattern_) + "'");
    }
    return args_[next_++];
  }

  // A run of digits or "*" at i. False when there is neither; a "*" that
  // gave a negative number yields -1.
  bool ReadNumber(std::size_t& i, int& number) {
    if (i < pattern_.size() && pattern_[i] == '*') {
      ++i;
      const auto* value = std::get_if<std::int32_t>(&NextArg());
      if (value == nullptr || *value > kMaxFormatWidth) Invalid();
      number = *value < 0 ? -1 : *value;
      return true;
    }
    if (i >= pattern_.size() || pattern_[i] < '0' || pattern_[i] > '9') return false;
    number = 0;
    while (i < pattern_.size() && pattern_[i] >= '0' && pattern_[i] <= '9') {
      number = number * 10 + (pattern_[i] - '0');
      // Checked after each digit, so number never exceeds 655359 and cannot overflow, however long
      // the run.
      if (number > kMaxFormatWidth) Invalid();
      ++i;
    }
    return true;
  }

  std::size_t AppendDirective(std::string& out, std::size_t i) {
    int width = -1;
    bool hasWidth = ReadNumber(i, width);
    if (hasWidth && i < pattern_.size() && pattern_[i] == ':') {
      if (width < 0) Invalid();
      next_ = static_cast<std::size_t>(width);
      ++i;
      hasWidth = false;
      width = -1;
    }
    bool left = false;
    if (!hasWidth) {
      if (i < pattern_.size() && pattern_[i] == '-') {
        left = true;
        ++i;
      }
      ReadNumber(i, width);
    }
    int precision = -1;
    if (i < pattern_.size() && pattern_[i] == '.') {
      ++i;
      precision = 0;
      ReadNumber(i, precision);
    }
    if (i >= pattern_.size()) Invalid();
    const char type = static_cast<char>(pattern_[i] | 0x20);
    ++i;

    const TFormatArg& arg = NextArg();
    const std::size_t start = out.size();
    AppendValue(out, type, arg, precision);
    CheckStringLength(out.size());  // a number's text is short: at most a few dozen characters past the limit
    const std::size_t length = out.size() - start;
    if (width > 0 && length < static_cast<std::size_t>(width)) {
      CheckStringLength(out.size() + (width - length));
      out.insert(left ? out.size() : start, width - length, ' ');
    }
    return i;
  }

  void AppendValue(std::string& out, char type, const TFormatArg& arg, int precision) {
    if (const auto* integer = std::get_if<std::int32_t>(&arg)) {
      switch (type) {
        case 'd':
          if (*integer < 0) out += '-';
          AppendUnsigned(out, *integer < 0 ? 0u - static_cast<std::uint32_t>(*integer) : *integer, 10,
                         precision);
          return;
        case 'u':
          AppendUnsigned(out, static_cast<std::uint32_t>(*integer), 10, precision);
          return;
        case 'x':
          AppendUnsigned(out, static_cast<std::uint32_t>(*integer), 16, precision);
          return;
        default:
          Invalid();
      }
    }
    if (const auto* real = std::get_if<long double>(&arg)) {
      if (type != 'e' && type != 'f' && type != 'g' && type != 'n' && type != 'm') Invalid();
      if (AppendSpecial(out, *real)) return;
      const int significant = std::clamp(precision, 1, kMaxPrecision);
      const int decimals = std::min(precision, kMaxPrecision);
      switch (type) {
        case 'e':
          AppendScientific(out, *real, precision < 0 ? kExponentPrecision : significant);
          return;
        case 'g':
          AppendGeneral(out, *real, precision < 0 ? kGeneralPrecision : significant);
          return;
        case 'f':
        case 'n':
          AppendFixed(out, *real, precision < 0 ? kFixedDecimals : decimals, type == 'n');
          return;
        default:
          AppendMoney(out, *real, precision < 0 ? FormatSettings().CurrencyDecimals : decimals);
          return;
      }
    }
    const auto* string = std::get_if<std::string_view>(&arg);
    if (string == nullptr || type != 's') Invalid();
    std::string_view text = *string;
    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) text = text.substr(0, precision);
    AppendWithinLimit(out, text);
  }

  std::string_view pattern_;
  std::span<const TFormatArg> args_;
  std::size_t next_ = 0;
};

[[noreturn]] void InvalidInteger(std::string_view text) {
  throw ERTE("'" + std::string(text) + "' is not a valid integer value");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void AppendFormat(std::string& out, std::string_view pattern, std::span<const TFormatArg> args) {
  TDirectiveReader(pattern, args).Append(out);
}

std::string Format(std::string_view pattern, std::span<const TFormatArg> args) {
  std::string out;
  AppendFormat(out, pattern, args);
  return out;
}

// Each piece gets its own reader with one value, so a "*" uses up that value and the directive
// itself then raises for want of an argument. Errors name the piece, not the whole pattern.
std::string FormatPieces(std::string_view pattern, std::span<const TFormatArg> values) {
  std::string result;
  if (values.empty()) return result;
  // rest: what is left of the pattern; tail: the text after the "%" that
  // starts the current piece; first: that "%"'s 1-based place in rest.
  const std::size_t firstPercent = pattern.find('%');
  std::string_view rest = pattern;
  std::string_view tail = firstPercent == std::string_view::npos ? pattern : pattern.substr(firstPercent + 1);
  std::size_t first = firstPercent == std::string_view::npos ? 0 : firstPercent + 1;
  for (const TFormatArg& value : values) {
    const std::size_t nextPercent = tail.find('%');
    const std::size_t next = nextPercent == std::string_view::npos ? tail.size() + 1 : nextPercent + 1;
    // For "a%d b%d" first is 2 and next is 4, so the piece is the 5 characters "a%d b" and rest
    // becomes "%d". Once rest is empty, further values format an empty piece.
    const std::string_view piece = rest.substr(0, std::min(first + next - 1, rest.size()));
    const auto* text = std::get_if<std::string_view>(&value);
    if (text != nullptr && text->size() > kStringLimit) {
      const TFormatArg cut = text->substr(0, kStringLimit);
      AppendFormat(result, piece, {&cut, 1});
    } else {
      AppendFormat(result, piece, {&value, 1});
    }
    rest.remove_prefix(piece.size());
    tail.remove_prefix(std::min(next, tail.size()));
    // From here on rest begins with its own "%" and tail is rest without it.
    first = 1;
  }
  return result;
}

void AppendFloat(std::string& out, long double value) {
  if (!AppendSpecial(out, value)) AppendGeneral(out, value, kGeneralPrecision);
}

std::string FloatToStr(long double value) {
  std::string out;
  AppendFloat(out, value);
  return out;
}

std::string IntToStr(std::int32_t value) {
  return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string_view number = text.substr(i);
  std::size_t digitsAt = 0;
  if (number.starts_with("0x") || number.starts_with("0X")) {
    digitsAt = 2;
  } else if (!number.empty() && (number[0] == '$' || number[0] == 'x' || number[0] == 'X')) {
    digitsAt = 1;
  }
  if (digitsAt > 0) {
    // A prefix without digits is refused.
    if (digitsAt == number.size()) InvalidInteger(text);
    std::uint64_t value = 0;
    for (char c : number.substr(digitsAt)) {
      const int digit = HexValue(c);
      if (digit < 0) InvalidInteger(text);
      value = value * 16 + digit;
      // Checking at each digit keeps the 64-bit value from overflowing while still allowing
      // leading zeros. "$FFFFFFFF" passes and becomes -1.
      if (value > 0xFFFFFFFFu) InvalidInteger(text);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  const bool negative = !number.empty() && number[0] == '-';
  const std::size_t start = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
  if (start == number.size()) InvalidInteger(text);
  // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not;
  // 64 bits hold either before the sign is applied.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : number.substr(start)) {
    if (c < '0' || c > '9') InvalidInteger(text);
    value = value * 10 + (c - '0');
    if (value > limit) InvalidInteger(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace halvane
