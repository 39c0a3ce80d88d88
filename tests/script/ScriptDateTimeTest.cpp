#include "script/ScriptDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace halvane::test {

namespace {

// Returning the message lets one comparison check both that the call threw and what it said. Other
// exception types pass through and fail the test.
std::string ErrorOf(auto&& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(no error)";
}

// Tuesday, 5 March 2024, 14:07:09.045
const double kAfternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
// Sunday, 1 January 2006, 00:05:03
const double kAfterMidnight = EncodeDateTime(2006, 1, 1, 0, 5, 3);

}  // namespace

TEST(ScriptDateTimeTest, DayCountStartsAt1899December30) {
  // 30 December is day 0 and 31 December day 1, so 1 January 1900 is day 2. A time adds its share
  // of the day: 6 of 24 hours is 0.25.
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDateTime(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDateTime(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDateTime(9999, 12, 31), 2958465.0);
  EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6), 0.25);
  // Before day 0 the fraction still counts forward from midnight.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6), -1.25);
}

TEST(ScriptDateTimeTest, DecodeReversesEncode) {
  const TDateTimeParts parts = DecodeDateTime(kAfternoon);
  EXPECT_EQ(parts.Year, 2024);
  EXPECT_EQ(parts.Month, 3);
  EXPECT_EQ(parts.Day, 5);
  EXPECT_EQ(parts.Hour, 14);
  EXPECT_EQ(parts.Minute, 7);
  EXPECT_EQ(parts.Second, 9);
  EXPECT_EQ(parts.Millisecond, 45);
  EXPECT_EQ(parts.DayOfWeek, 2);

  // -1.25 is day -1 plus a quarter day after its midnight: 29 December, 06:00. Rounding down to -2
  // and adding 0.75 would wrongly give 28 December, 18:00.
  const TDateTimeParts early = DecodeDateTime(-1.25);
  EXPECT_EQ(early.Year, 1899);
  EXPECT_EQ(early.Month, 12);
  EXPECT_EQ(early.Day, 29);
  EXPECT_EQ(early.Hour, 6);
  EXPECT_EQ(early.DayOfWeek, 5);

  // Every leap-year rule: 2000 has 29 February, 1900 has not.
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(2000, 2, 29)).Day, 29);
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(1900, 2, 28) + 1).Month, 3);
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(1, 1, 1)).Year, 1);
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)).Millisecond, 999);
}

TEST(ScriptDateTimeTest, TimesRoundToTheMillisecond) {
  // Just before midnight rounds up into the next day rather than to 24:00.
  const TDateTimeParts parts = DecodeDateTime(EncodeDateTime(2023, 12, 31) + (86400000.0 - 0.2) / 86400000.0);
  // 0.2 ms before midnight rounds to a full 86400000 ms, and the carry must pass through day,
  // month and year: 31 December 2023 becomes 1 January 2024.
  EXPECT_EQ(parts.Year, 2024);
  EXPECT_EQ(parts.Month, 1);
  EXPECT_EQ(parts.Day, 1);
  EXPECT_EQ(parts.Hour, 0);
  EXPECT_EQ(parts.Millisecond, 0);
}

TEST(ScriptDateTimeTest, InvalidDatesAndValuesAreErrors) {
  EXPECT_EQ(ErrorOf([] { EncodeDateTime(2023, 2, 29); }), "Invalid argument to date encode");
  EXPECT_EQ(ErrorOf([] { EncodeDateTime(2023, 13, 1); }), "Invalid argument to date encode");
  EXPECT_EQ(ErrorOf([] { EncodeDateTime(0, 1, 1); }), "Invalid argument to date encode");
  EXPECT_EQ(ErrorOf([] { EncodeDateTime(2023, 1, 1, 24); }), "Invalid argument to time encode");
  EXPECT_EQ(ErrorOf([] { EncodeDateTime(2023, 1, 1, 0, 0, 0, 1000); }), "Invalid argument to time encode");
  // The last two values lie one day outside the range, which runs from -693593 to 2958465. NaN
  // compares false with both bounds, so a plain test for too small or too large would let it
  // through.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -693594.0, 2958466.0}) {
    EXPECT_EQ(ErrorOf([&] { FormatDateTime("c", bad); }), "Invalid argument to date decode") << bad;
    EXPECT_EQ(ErrorOf([&] { DateTimeToStr(bad); }), "Invalid argument to date decode") << bad;
  }
}

TEST(ScriptDateTimeTest, PatternLettersGiveTheirTexts) {
  struct PatternCase {
    const char* pattern;
    double value;
    const char* expected;
  };
  // The length of a run picks the form, in upper or lower case: d is 5, dd is 05, ddd is Tue, and
  // five or six give a whole date. The pattern c leaves out the time at midnight. Both kinds of
  // quote protect letters, and an unclosed one protects the rest of the pattern.
  const PatternCase cases[] = {
      {"d", kAfternoon, "5"},
      {"dd", kAfternoon, "05"},
      {"ddd", kAfternoon, "Tue"},
      {"dddd", kAfternoon, "Tuesday"},
      {"ddddd", kAfternoon, "3/5/2024"},
      {"dddddd", kAfternoon, "Tuesday, March 5, 2024"},
      {"m", kAfternoon, "3"},
      {"mm", kAfternoon, "03"},
      {"mmm", kAfternoon, "Mar"},
      {"mmmm", kAfternoon, "March"},
      {"yy", kAfternoon, "24"},
      {"yyyy", kAfternoon, "2024"},
      {"y", kAfterMidnight, "06"},
      {"yyy", kAfterMidnight, "2006"},
      {"yyyy", EncodeDateTime(33, 1, 1), "0033"},
      {"g", kAfternoon, "AD"},
      {"gg", kAfternoon, "A.D."},
      {"e", kAfternoon, "2024"},
      {"h", kAfternoon, "14"},
      {"hh", kAfterMidnight, "00"},
      {"n", kAfternoon, "7"},
      {"nn", kAfternoon, "07"},
      {"s", kAfternoon, "9"},
      {"ss", kAfternoon, "09"},
      {"z", kAfternoon, "45"},
      {"zzz", kAfternoon, "045"},
      {"t", kAfternoon, "2:07 PM"},
      {"tt", kAfternoon, "2:07:09 PM"},
      {"c", kAfternoon, "3/5/2024 2:07:09 PM"},
      {"c", EncodeDateTime(2024, 3, 5), "3/5/2024"},
      {"DD/MM/YYYY", kAfternoon, "05/03/2024"},
      {"yyyy-mm-dd hh:nn:ss.zzz", kAfternoon, "2024-03-05 14:07:09.045"},
      {"dddd', the 'd", kAfternoon, "Tuesday, the 5"},
      {"\"day\" d", kAfternoon, "day 5"},
      {"'unclosed d", kAfternoon, "unclosed d"},
      {"x#! -", kAfternoon, "x#! -"},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
  }
}

TEST(ScriptDateTimeTest, MinutesFollowAnHour) {
  // After an hour, m or mm means minutes: h:m gives 14:7, where m alone gives the month, 3.
  // Separators and quoted text keep the link.
  EXPECT_EQ(FormatDateTime("h:m", kAfternoon), "14:7");
  EXPECT_EQ(FormatDateTime("hh:mm", kAfternoon), "14:07");
  EXPECT_EQ(FormatDateTime("hh mm", kAfternoon), "14 07");
  EXPECT_EQ(FormatDateTime("hh'h'mm", kAfternoon), "14h07");
  // Another letter in between breaks the link; mmm stays the month name.
  EXPECT_EQ(FormatDateTime("hh d mm", kAfternoon), "14 5 03");
  EXPECT_EQ(FormatDateTime("hh mmm", kAfternoon), "14 Mar");
  EXPECT_EQ(FormatDateTime("mm hh", kAfternoon), "03 14");
}

TEST(ScriptDateTimeTest, AmPmMarkersUseTheTwelveHourClock) {
  struct ClockCase {
    const char* pattern;
    double value;
    const char* expected;
  };
  // The marker changes the hour in front of it: 14 becomes 2, while 0 and 12 both show as 12. With
  // a slash, the marker's own case is kept; ampm gives upper case either way. An a that starts no
  // marker is plain text.
  const ClockCase cases[] = {
      {"h am/pm", kAfternoon, "2 pm"},
      {"h AM/PM", kAfterMidnight, "12 AM"},
      {"h Am/Pm", kAfternoon, "2 Pm"},
      {"hh a/p", kAfternoon, "02 p"},
      {"h A/P", kAfterMidnight, "12 A"},
      {"h ampm", kAfternoon, "2 PM"},
      {"h AMPM", EncodeDateTime(2024, 3, 5, 12), "12 PM"},
      {"h", kAfternoon, "14"},
      // The marker must come after the hour, and quoted text does not count.
      {"ampm h", kAfternoon, "PM 14"},
      {"h 'am/pm'", kAfternoon, "14 am/pm"},
      {"a", kAfternoon, "a"},
      {"a t", kAfternoon, "a 2:07 PM"},
  };
  for (const ClockCase& c : cases) {
    EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
  }
}

// A long pattern is read once, not again from each letter on: many hours look for the marker after them once,
// and a long run of a's (plain text but where a marker starts) is taken a letter at a time.
TEST(ScriptDateTimeTest, LongPatternsAreReadOnce) {
  std::string pattern;
  std::string expected;
  for (int i = 0; i < 80000; ++i) {
    pattern += "h    ";
    expected += "2    ";
  }
  pattern += "am/pm h  ";
  expected += "pm 14  ";
  for (int i = 0; i < 80000; ++i) {
    pattern += "h 'a/p'";
    expected += "14 a/p";
  }
  EXPECT_EQ(FormatDateTime(pattern, kAfternoon), expected);
  const std::string letters(1000000, 'a');
  EXPECT_EQ(FormatDateTime(letters + "mpm", kAfternoon), std::string(999999, 'a') + "PM");
}

TEST(ScriptDateTimeTest, DateTimeToStrAlwaysShowsDateAndTime) {
  EXPECT_EQ(DateTimeToStr(kAfternoon), "3/5/2024 2:07:09 PM");
  // Midnight is written out here, whereas the pattern c drops it.
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 5)), "3/5/2024 12:00:00 AM");
  EXPECT_EQ(DateTimeToStr(0.0), "12/30/1899 12:00:00 AM");
}

TEST(ScriptDateTimeTest, NowIsTheLocalTime) {
  const auto local = [](std::time_t t) {
    tm parts{};
    localtime_r(&t, &parts);
    // tm counts years from 1900 and months from 0. A leap second can give 60, which is cut to 59
    // to stay within the minute.
    return EncodeDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                          parts.tm_sec > 59 ? 59 : parts.tm_sec);
  };
  // Between the clock's whole seconds read just before and just after, however long the call took (with a
  // millisecond for the rounding of the time). Read from the clock Now reads: time() follows a coarser one,
  // which may still be in the last second when the fine clock has passed into the next.
  const auto wholeSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  const std::time_t before = wholeSeconds();
  const double now = Now();
  const std::time_t after = wholeSeconds();
  constexpr double kMillisecond = 1.0 / 86400000;
  EXPECT_GE(now, local(before) - kMillisecond);
  // The later clock reading has lost its fraction of a second, up to 999 ms, so the upper bound
  // adds a full second.
  EXPECT_LE(now, local(after) + 1000 * kMillisecond + kMillisecond);
}

}  // namespace halvane::test
