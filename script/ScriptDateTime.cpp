#include "script/ScriptDateTime.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <stdexcept>

#include "math/TextCase.h"
#include "script/ScriptFormatSettings.h"
#include "script/ScriptVariant.h"

namespace halvane {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Day numbers of 0001-01-01, of the day after 9999-12-31 and of 1970-01-01.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;
constexpr std::int64_t kUnixEpochDay = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date, by 400-year eras
// counted from March so that the leap day ends each year.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year that began the March before, so
  // 2024-02-29 lies in year 2023 here.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Division truncates toward zero, so a negative year is moved down first to reach the earlier
  // era: year -1 gives era -1 and yearOfEra 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Months from March run 31, 30, 31, 30, 31 days, 153 in five, which this integer formula
  // reproduces: April 1 gives (153 + 2) / 5 = 31.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, TDateTimeParts& parts) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day closing the fourth
  // year: (1460 - 1) / 365 is 3, where a plain division would give 4.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  parts.Day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  parts.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Month must be set by now, because January and February belong to the next calendar year.
  parts.Year = static_cast<int>(yearOfEra + era * 400 + (parts.Month <= 2 ? 1 : 0));
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

void AppendNumber(std::string& out, int value, int minDigits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
  out += digits;
}

// The place of the first am/pm marker (outside quotes) at or after `from`, a
// place outside quotes; npos when none follows. A marker puts the hours
// before it on the 12-hour clock.
std::size_t NextTwelveHourMarker(std::string_view pattern, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (StartsWithNoCase(pattern.substr(i), "AM/PM") || StartsWithNoCase(pattern.substr(i), "A/P") ||
               StartsWithNoCase(pattern.substr(i), "AMPM")) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The result stays within the script's String limit: every letter but quoted and plain text adds at most a
// few dozen characters, so the test before each keeps it there.
void AppendPattern(std::string& out, std::string_view pattern, const TDateTimeParts& parts) {
  const TFormatSettings& settings = FormatSettings();
  char lastLetter = 0;
  // The marker found for an earlier hour stands for every hour up to it, so
  // that a pattern of many hours is searched once, not once an hour.
  std::size_t marker = 0;
  bool markerSought = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    CheckStringLength(out.size());
    const char c = pattern[i];
    char letter = UpperAscii(c);
    std::size_t count = 1;
    if (letter >= 'A' && letter <= 'Z') {
      // The markers and a lone "a" take their own count below: a run of a's is
      // not counted again at each of them.
      while (letter != 'A' && i + count < pattern.size() && UpperAscii(pattern[i + count]) == letter) ++count;
      if (letter == 'M' && lastLetter == 'H' && count <= 2) letter = 'N';
      lastLetter = letter;
    }
    switch (letter) {
      case '\'':
      case '"': {
        const std::size_t close = pattern.find(c, i + 1);
        const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
        AppendWithinLimit(out, pattern.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      case '/':
        out += settings.DateSeparator;
        break;
      case ':':
        out += settings.TimeSeparator;
        break;
      case 'C':
        AppendPattern(out, settings.ShortDateFormat, parts);
        if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0 || parts.Millisecond != 0) {
          out += ' ';
          AppendPattern(out, settings.LongTimeFormat, parts);
        }
        break;
      case 'D':
        if (count <= 2) {
          AppendNumber(out, parts.Day, static_cast<int>(count));
        } else if (count == 3) {
          out += settings.ShortDayNames[parts.DayOfWeek];
        } else if (count == 4) {
          out += settings.LongDayNames[parts.DayOfWeek];
        } else {
          AppendPattern(out, count == 5 ? settings.ShortDateFormat : settings.LongDateFormat, parts);
        }
        break;
      case 'M':
        if (count <= 2) {
          AppendNumber(out, parts.Month, static_cast<int>(count));
        } else {
          out += (count == 3 ? settings.ShortMonthNames : settings.LongMonthNames)[parts.Month - 1];
        }
        break;
      case 'Y':
        if (count <= 2) {
          AppendNumber(out, parts.Year % 100, 2);
        } else {
          AppendNumber(out, parts.Year, 4);
        }
        break;
      case 'G':
        out += count == 1 ? settings.ShortEraName : settings.LongEraName;
        break;
      case 'E':
        AppendNumber(out, parts.Year, count == 1 ? 1 : 2);
        break;
      case 'H': {
        int hour = parts.Hour;
        if (!markerSought || (marker != std::string_view::npos && marker < i + count)) {
          marker = NextTwelveHourMarker(pattern, i + count);
          markerSought = true;
        }
        if (marker != std::string_view::npos) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        AppendNumber(out, hour, count == 1 ? 1 : 2);
        break;
      }
      case 'N':
        AppendNumber(out, parts.Minute, count == 1 ? 1 : 2);
        break;
      case 'S':
        AppendNumber(out, parts.Second, count == 1 ? 1 : 2);
        break;
      case 'Z':
        AppendNumber(out, parts.Millisecond, count == 1 ? 1 : 3);
        break;
      case 'T':
        AppendPattern(out, count == 1 ? settings.ShortTimeFormat : settings.LongTimeFormat, parts);
        break;
      case 'A': {
        // The markers take one letter at a time; a lone "a" is plain text.
        const std::string_view rest = pattern.substr(i);
        const bool pm = parts.Hour >= 12;
        if (StartsWithNoCase(rest, "AMPM")) {
          out += pm ? settings.TimePMString : settings.TimeAMString;
          count = 4;
        } else if (StartsWithNoCase(rest, "AM/PM")) {
          out += rest.substr(pm ? 3 : 0, 2);
          count = 5;
        } else if (StartsWithNoCase(rest, "A/P")) {
          out += rest[pm ? 2 : 0];
          count = 3;
        } else {
          out += c;
          count = 1;
        }
        break;
      }
      default:
        AppendWithinLimit(out, pattern.substr(i, count));
        break;
    }
    i += count;
  }
  CheckStringLength(out.size());
}

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // The month is tested before DaysInMonth uses it as an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    throw std::runtime_error("Invalid argument to date encode");
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw std::runtime_error("Invalid argument to time encode");
  }
  const double date = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
  // The fraction is the milliseconds since midnight over those of a day. 06:00 on 1899-12-29, day
  // -1, gives -1 - 0.25 = -1.25.
  const double time =
      static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
  // Before day 0 the time still counts forward from that day's midnight.
  return date < 0 ? date - time : date + time;
}

TDateTimeParts DecodeDateTime(double value) {
  // Written as a negated test so that NaN, which fails both comparisons, is refused. The lower
  // limit is a day below kFirstDay because times on that day run down from it toward -693594.
  if (!(value > kFirstDay - 1 && value < kEndDay))
    throw std::runtime_error("Invalid argument to date decode");
  // Truncation toward zero undoes the encoding on both sides of day 0: -1.25 gives day -1 and
  // 0.25, or 06:00.
  const double wholeDays = std::trunc(value);
  std::int64_t day = static_cast<std::int64_t>(wholeDays);
  std::int64_t ms = std::llround(std::fabs(value - wholeDays) * kMsPerDay);
  if (ms == kMsPerDay) {
    // 23:59:59.9995 and later belong to the next day's midnight.
    ms = 0;
    // Adding one is right for negative days too: the last instant of day -1 goes on to day 0.
    ++day;
  }
  TDateTimeParts parts;
  CivilFromDays(day - kUnixEpochDay, parts);
  // The added 7 keeps the remainder from going negative: day -1 gives (-1 + 7 + 6) % 7 = 5, a
  // Friday.
  parts.DayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0 was a Saturday
  parts.Millisecond = static_cast<int>(ms % 1000);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Hour = static_cast<int>(ms / 3600000);
  return parts;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_year counts from 1900 and tm_mon from 0. A leap second can read 60, which EncodeDateTime
  // would refuse, so it is held at 59.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
}

std::string FormatDateTime(std::string_view pattern, double value) {
  const TDateTimeParts parts = DecodeDateTime(value);
  std::string out;
  AppendPattern(out, pattern, parts);
  return out;
}

std::string DateTimeToStr(double value) {
  const TDateTimeParts parts = DecodeDateTime(value);
  const TFormatSettings& settings = FormatSettings();
  std::string out;
  AppendPattern(out, settings.ShortDateFormat, parts);
  out += ' ';
  AppendPattern(out, settings.LongTimeFormat, parts);
  return out;
}

}  // namespace halvane
