/*
 * Holds the one fixed set of separators, money patterns and date names that the script's texts are
 * built from, and hands it out by reference. The set is a compile-time constant whose texts are
 * views of string literals, so nothing is allocated or loaded.
 */
#include "script/ScriptFormatSettings.h"

namespace halvane {

namespace {

// United States English as a desktop shows it by default, with the classic
// bracketed negative money amount: 1,234.50, $1,234.50, ($1,234.50),
// 3/5/2024 and 2:07:09 PM.
constexpr TFormatSettings settings{
    .ThousandSeparator = ',',
    .DateSeparator = '/',
    .TimeSeparator = ':',
    .CurrencyDecimals = 2,
    .CurrencyFormat = "$#",
    .NegCurrFormat = "($#)",
    .ShortDateFormat = "M/d/yyyy",
    .LongDateFormat = "dddd, MMMM d, yyyy",
    .ShortTimeFormat = "h:mm AMPM",
    .LongTimeFormat = "h:mm:ss AMPM",
    .TimeAMString = "AM",
    .TimePMString = "PM",
    .ShortEraName = "AD",
    .LongEraName = "A.D.",
    .ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    .LongMonthNames = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                       "October", "November", "December"},
    .ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    .LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
};

}  // namespace

// The reference stays valid for the whole run, so callers may keep it or views taken from it.
const TFormatSettings& FormatSettings() {
  return settings;
}

}  // namespace halvane
