// Date-time values of the script language: a double counting days since
// 1899-12-30 (the fraction is the time of day; before that day the integral
// part counts back and the fraction still runs forward from midnight), the
// current local time, formatdatetime's pattern letters and the standard
// date-and-time text. Used by the built-ins and the console's dump command.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

struct TDateTimeParts {
  int Year = 0;   // 1 .. 9999
  int Month = 0;  // 1 .. 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 0;  // 0 = Sunday
};

// Raises std::runtime_error "Invalid argument to date encode" or "Invalid
// argument to time encode" for a date or time that does not exist.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);

// Rounds to the nearest millisecond. Raises std::runtime_error "Invalid
// argument to date decode" outside 0001-01-01 .. 9999-12-31 (NaN and the
// infinities included).
TDateTimeParts DecodeDateTime(double value);

// The current local date and time.
double Now();

// Pattern letters, case-blind: c, d .. dddddd, m .. mmmm (minutes when the
// last letter before was h), yy, yyyy, g, gg, e, ee, h, hh, n, nn, s, ss, z,
// zzz, t, tt, am/pm, a/p, ampm; "/" and ":" give the locale's separators;
// text in single or double quotes is copied without them; anything else is
// copied as it stands. An am/pm letter anywhere after an h turns that hour to
// the 12-hour clock. Names and formats are those of FormatSettings(). A text
// that would pass the script's String limit raises "String longer than
// 1048576 characters".
std::string FormatDateTime(std::string_view pattern, double value);

// The short date format, a blank and the long time format: 3/5/2024 2:07:09 PM.
std::string DateTimeToStr(double value);

}  // namespace halvane
