// Number texts of the script language: the printf-like Format with its
// directives, the script's piecewise format built on it, float-to-text
// (15 significant digits, general form), IntToStr and StrToInt. Used by the
// built-in functions and by hosts that print script values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace halvane {

// One value for a directive: an Integer (d, u, x, and "*" widths), an
// extended Float (e, f, g, n, m) or a String (s), borrowed. A value of any
// other kind is std::monostate, which no directive takes.
using TFormatArg = std::variant<std::monostate, std::int32_t, long double, std::string_view>;

// Widths and precisions beyond this many characters are refused as a bad
// directive rather than building giant texts.
inline constexpr int kMaxFormatWidth = 65535;

// Appends pattern to out with each directive
//   "%" [index ":"] ["-"] [width] ["." precision] type
// replaced by its argument; index, width and precision may be "*" (taken
// from the arguments, an Integer; a negative one counts as none). "%%" gives
// one "%", a "%" that ends the pattern gives nothing, and arguments beyond
// the directives are ignored. Types, case-blind:
//   d  decimal; precision = minimum digits     u  unsigned 32-bit decimal
//   x  upper-case hex of the 32 bits, precision = minimum digits
//   e  d.ddd...E+ddd, precision = significant digits (15), exponent >= 3 digits
//   f  fixed, precision = decimals (2)         n  as f with thousands separators
//   g  general: precision significant digits (15), fixed or exponent form
//   m  money in the locale's currency format, decimals as the locale's (2)
//   s  string, precision = maximum characters
// Float types print INF, -INF and NAN for the specials. Raises
// std::runtime_error "Format '<pattern>' invalid or incompatible with
// argument" for a bad directive or an argument of the wrong kind,
// "No argument for format '<pattern>'" when the arguments run out, and
// "String longer than 1048576 characters" before the text passes the
// script's String limit.
void AppendFormat(std::string& out, std::string_view pattern, std::span<const TFormatArg> args);
std::string Format(std::string_view pattern, std::span<const TFormatArg> args);

// The script's format: the pattern is cut into pieces, each running from its
// directive up to the "%" of the next one (the first also takes the text in
// front, the last everything to the end), and every piece is formatted with
// exactly one value. So a directive without a value is dropped with all text
// after it, surplus values add nothing, no value at all gives the empty text,
// and "%%" does not give a percent sign. Strings are cut to 255 characters.
std::string FormatPieces(std::string_view pattern, std::span<const TFormatArg> values);

// 15 significant digits in the shorter general form (1234.5, 1E20, 1E-5,
// 0.0001) with the process-wide decimal separator; INF, -INF, NAN.
std::string FloatToStr(long double value);
void AppendFloat(std::string& out, long double value);

std::string IntToStr(std::int32_t value);

// Optional leading blanks, then either an optional sign and decimal digits
// within the 32-bit range, or unsigned hex after "$", "x", "X", "0x" or "0X"
// of at most 32 bits (the top bit gives a negative value); nothing may
// follow. Raises std::runtime_error "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace halvane
