#pragma once
// Text forms that stored and wire texts depend on, independent of the machine's locale.
//   FormatInt(-12)      -> "-12"
//   FormatFloat(12.5f)  -> "12.5"   (general form, up to 7 significant digits, "." as decimal mark)
//   FormatFloat(3.0f)   -> "3"
//   FormatHex(255)      -> "FF"     (upper case; `width` pads with zeros)
// Parsing accepts surrounding spaces and a sign, and nothing else: "12a", "", "1e999" fail.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::fmt {

std::string FormatInt(int64_t value);
std::string FormatFloat(float value);
std::string FormatFloat(double value, int significantDigits);
std::string FormatHex(uint64_t value, int width = 0);
// Zero-padded decimal, e.g. PadInt(42, 8) -> "00000042".
std::string PadInt(int64_t value, int width);

std::optional<int> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// Splits on one character, keeping empty parts ("a,,b" -> {"a", "", "b"}).
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::string Trim(std::string_view text);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Calendar time in a simple custom pattern: yyyy MM dd HH (24 h) hh (12 h) mm ss tt (AM/PM);
// every other character is copied. E.g. "yyyy.MM.dd.hh.mm".
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  static DateTime FromTm(const std::tm& t);
  static DateTime Utc(std::time_t t);
  static DateTime Local(std::time_t t);
  int64_t DaysSinceEpoch() const;  // the calendar day, for "same day" and "the day before" tests
  bool operator==(const DateTime&) const = default;
};
std::string FormatDateTime(const DateTime& t, std::string_view pattern);
// ISO 8601 "2026-12-22T21:57:41Z" (or without the Z, or a date alone).
std::optional<DateTime> ParseIsoDateTime(std::string_view text);
std::string FormatIsoDateTime(const DateTime& t);

}  // namespace eng::fmt
