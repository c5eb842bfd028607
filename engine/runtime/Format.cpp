/*
 * Converts numbers and dates to text and back. Numbers go through std::to_chars and
 * std::from_chars, so the decimal point is a dot whatever the locale. The parsers ignore
 * surrounding blanks and report failure as an empty optional. Dates pass through DateTime, a plain
 * set of calendar fields without a zone, and their formatter pads each field with PadInt.
 */
#include "engine/runtime/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace eng::fmt {

std::string FormatInt(int64_t value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero, so the end comes from the returned pointer.
  return std::string(buf, res.ptr);
}

std::string FormatFloat(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // `digits` counts significant digits, not decimals, and trailing zeros are dropped.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  std::string s(buf, res.ptr);
  // "1e+07" -> "1E+07", the exponent style stored texts have always used.
  for (auto& c : s) {
    if (c == 'e') c = 'E';
  }
  if (s == "-0") s = "0";
  return s;
}

// Seven digits hide the noise of widening: 0.1f becomes 0.100000001... as a double and still
// prints as "0.1". 12345678 prints as "1.234568E+07".
std::string FormatFloat(float value) { return FormatFloat(static_cast<double>(value), 7); }

std::string FormatHex(uint64_t value, int width) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, res.ptr);
  for (auto& c : s) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  // Pads but does not cut: 255 at width 4 gives "00FF", and a longer number keeps all its digits.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// The width covers the digits alone and the sign comes on top: -5 at width 3 gives "-005".
std::string PadInt(int64_t value, int width) {
  std::string digits = FormatInt(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// The result points into the caller's text and is valid only as long as that text is.
static std::string_view TrimView(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
  return t;
}

template <class I>
static std::optional<I> ParseInteger(std::string_view text) {
  text = TrimView(text);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  I value{};
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" fails, as does a number too large for I.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(std::string_view text) { return ParseInteger<int>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::optional<float> ParseFloat(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value{};
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan"; the finite check turns them away.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Yields one part more than there are separators: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string ToLower(std::string_view text) {
  std::string s(text);
  for (auto& c : s) {
    // Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through
    // untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string ToUpper(std::string_view text) {
  std::string s(text);
  for (auto& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

DateTime DateTime::FromTm(const std::tm& t) {
  // std::tm counts years from 1900 and months from 0.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

DateTime DateTime::Utc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return FromTm(tm);
}

DateTime DateTime::Local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromTm(tm);
}

int64_t DateTime::DaysSinceEpoch() const {
  // Days from civil date (proleptic Gregorian).
  int64_t y = year - (month <= 2);
  // Years start in March here, which puts the leap day last. Subtracting 399 makes the division
  // round down for negative years.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  // Days before the month, with March as 0: April gives 155 / 5 = 31 and May 308 / 5 = 61.
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. For 1970-01-01 the sum is 4 x 146097 + 135080 = 719468, so the
  // result is 0.
  return era * 146097 + doe - 719468;
}

std::string FormatDateTime(const DateTime& t, std::string_view p) {
  std::string out;
  // Tokens are case-sensitive: MM is the month, mm the minute. There is no escape, so literal text
  // containing a token is replaced as well.
  auto starts = [&](size_t i, std::string_view token) { return p.substr(i, token.size()) == token; };
  for (size_t i = 0; i < p.size();) {
    if (starts(i, "yyyy")) {
      out += PadInt(t.year, 4), i += 4;
    } else if (starts(i, "MM")) {
      out += PadInt(t.month, 2), i += 2;
    } else if (starts(i, "dd")) {
      out += PadInt(t.day, 2), i += 2;
    } else if (starts(i, "HH")) {
      out += PadInt(t.hour, 2), i += 2;
    } else if (starts(i, "hh")) {
      int h = t.hour % 12;
      // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 01.
      out += PadInt(h == 0 ? 12 : h, 2), i += 2;
    } else if (starts(i, "mm")) {
      out += PadInt(t.minute, 2), i += 2;
    } else if (starts(i, "ss")) {
      out += PadInt(t.second, 2), i += 2;
    } else if (starts(i, "tt")) {
      out += t.hour < 12 ? "AM" : "PM", i += 2;
    } else {
      out += p[i++];
    }
  }
  return out;
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
  text = TrimView(text);
  DateTime d;
  int n = 0;
  char tail[4] = {};
  std::string s(text);
  // %n stores how many characters were read and does not add to the returned count, hence 6 for
  // seven arguments.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &d.year, &d.month, &d.day, &d.hour, &d.minute,
                  &d.second, &n) == 6) {
    std::string_view rest = text.substr(static_cast<size_t>(n));
    if (!rest.empty() && rest != "Z") {
      // Fractional seconds are accepted and dropped.
      if (rest[0] != '.') return std::nullopt;
    }
  } else if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &d.year, &d.month, &d.day, &n) == 3 &&
             static_cast<size_t>(n) == text.size()) {
    // A date alone means midnight. This form must fill the whole text, so "2024-05-01 10:00" is
    // refused.
    d.hour = d.minute = d.second = 0;
  } else {
    return std::nullopt;
  }
  (void)tail;
  // Second 60 is let through for leap seconds.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 || d.second > 60) {
    return std::nullopt;
  }
  return d;
}

// The Z is copied as a plain letter whatever zone the fields are in, so the caller has to pass a
// UTC time.
std::string FormatIsoDateTime(const DateTime& t) { return FormatDateTime(t, "yyyy-MM-ddTHH:mm:ssZ"); }

}  // namespace eng::fmt
