// The locale of the script language's number and date texts: one fixed,
// en-US-like set of separators, names and formats, gathered here so that
// format, formatdatetime and the date-time text all read the same values.
// The decimal separator is not part of it: it is the process-wide one.
#pragma once

#include <array>
#include <string_view>

namespace halvane {

struct TFormatSettings {
  char ThousandSeparator;  // "." instead while it is the decimal separator
  char DateSeparator;      // what "/" in a date pattern stands for
  char TimeSeparator;      // what ":" in a date pattern stands for
  int CurrencyDecimals;    // decimals of %m without a precision
  // Money texts: "#" marks where the number (with thousands separators)
  // goes; a negative amount uses the second form with the number unsigned.
  std::string_view CurrencyFormat;
  std::string_view NegCurrFormat;
  std::string_view ShortDateFormat;
  std::string_view LongDateFormat;
  std::string_view ShortTimeFormat;
  std::string_view LongTimeFormat;
  std::string_view TimeAMString;
  std::string_view TimePMString;
  std::string_view ShortEraName;
  std::string_view LongEraName;
  std::array<std::string_view, 12> ShortMonthNames;  // January first
  std::array<std::string_view, 12> LongMonthNames;
  std::array<std::string_view, 7> ShortDayNames;  // Sunday first
  std::array<std::string_view, 7> LongDayNames;
};

// The settings every script text uses; constant for the whole run.
const TFormatSettings& FormatSettings();

}  // namespace halvane
