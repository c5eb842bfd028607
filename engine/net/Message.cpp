/*
 * Checks, packs and unpacks the primitive values of a message. Writer appends to a growing byte
 * vector and Reader walks a span with an offset; both keep just their first failure and carry on,
 * so the caller has to check Failed or Finish at the end. In Reader a primitive passes Take, which
 * tests the bounds, and then Get, which moves the offset. Both sides use IsValidUtf8, so text
 * Writer accepts is not refused by Reader for its encoding.
 */
#include "engine/net/Message.h"

#include <bit>
#include <cmath>

namespace eng::net {

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;  // stray continuation byte or 0xF8..0xFF
    }
    // n - i counts the lead byte too, so equality means the last continuation byte is missing: E2
    // 82 at the end of the text gives 2 <= 2 and is refused.
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are all refused.
    static constexpr uint32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so a zero byte has a single accepted
    // spelling.
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// ---- Writer

void Writer::Put(uint32_t v, int count) {
  // Shifting makes the byte order independent of the machine: 0x1234 with count 2 appends 34, then
  // 12.
  for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::SetFailed(std::string why) {
  if (!failed_) {
    failed_ = true;
    error_ = std::move(why);
  }
}

void Writer::WriteU8(uint8_t v) { Put(v, 1); }
void Writer::WriteU16(uint16_t v) { Put(v, 2); }
void Writer::WriteI32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
void Writer::WriteU32(uint32_t v) { Put(v, 4); }
void Writer::WriteBool(bool v) { Put(v ? 1 : 0, 1); }

void Writer::WriteFloat(float v) {
  if (!std::isfinite(v)) {
    SetFailed("float at offset " + std::to_string(bytes_.size()) + " is not finite");
    // Four bytes still go out, so later values keep their offsets; the failed flag is what tells
    // the caller to drop the message.
    v = 0.0f;
  }
  Put(std::bit_cast<uint32_t>(v), 4);
}

void Writer::WriteText(std::string_view text, size_t maxLength) {
  if (maxLength > kMaxTextLimit) maxLength = kMaxTextLimit;
  if (text.size() > maxLength) {
    SetFailed("text of " + std::to_string(text.size()) + " bytes is over " + std::to_string(maxLength));
    Put(0, 2);
    return;
  }
  if (!IsValidUtf8(text)) {
    SetFailed("text at offset " + std::to_string(bytes_.size()) + " is not UTF-8");
    Put(0, 2);
    return;
  }
  Put(static_cast<uint32_t>(text.size()), 2);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// Take moves the bytes out but leaves the failure state, so reusing a failed Writer needs this
// call.
void Writer::Clear() {
  bytes_.clear();
  failed_ = false;
  error_.clear();
}

// ---- Reader

void Reader::SetFailed(const char* what, std::string detail) {
  if (failed_) return;
  failed_ = true;
  error_ = std::string(what) + " at offset " + std::to_string(offset_) + ": " + detail;
}

bool Reader::Take(size_t count, const char* what) {
  if (failed_) return false;
  if (Remaining() < count) {
    SetFailed(what, "needs " + std::to_string(count) + " bytes, " + std::to_string(Remaining()) + " left");
    return false;
  }
  return true;
}

// Has no bounds check of its own: a successful Take for the same count must come first.
uint32_t Reader::Get(int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v |= static_cast<uint32_t>(bytes_[offset_ + i]) << (8 * i);
  offset_ += count;
  return v;
}

uint8_t Reader::ReadU8() { return Take(1, "u8") ? static_cast<uint8_t>(Get(1)) : 0; }
uint16_t Reader::ReadU16() { return Take(2, "u16") ? static_cast<uint16_t>(Get(2)) : 0; }
int32_t Reader::ReadI32() { return Take(4, "i32") ? static_cast<int32_t>(Get(4)) : 0; }
uint32_t Reader::ReadU32() { return Take(4, "u32") ? Get(4) : 0; }

float Reader::ReadFloat() {
  if (!Take(4, "float")) return 0.0f;
  const float v = std::bit_cast<float>(Get(4));
  if (!std::isfinite(v)) {
    // Stepping back makes the reported offset that of the value's first byte.
    offset_ -= 4;
    SetFailed("float", "not finite");
    return 0.0f;
  }
  return v;
}

bool Reader::ReadBool() {
  if (!Take(1, "bool")) return false;
  const uint8_t v = static_cast<uint8_t>(Get(1));
  if (v > 1) {
    offset_ -= 1;
    SetFailed("bool", "value " + std::to_string(v));
    return false;
  }
  return v == 1;
}

std::string Reader::ReadText(size_t maxLength) {
  if (maxLength > kMaxTextLimit) maxLength = kMaxTextLimit;
  if (!Take(2, "text length")) return {};
  const size_t length = Get(2);
  if (length > maxLength) {
    offset_ -= 2;
    SetFailed("text", std::to_string(length) + " bytes is over " + std::to_string(maxLength));
    return {};
  }
  if (Remaining() < length) {
    offset_ -= 2;
    // The offset is back before the prefix, so Remaining counts those 2 bytes again: for a length
    // of 10 with 4 bytes behind it, Remaining is 6 and the error says 4 left.
    SetFailed("text", "says " + std::to_string(length) + " bytes, " + std::to_string(Remaining() - 2) + " left");
    return {};
  }
  std::string text(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
  if (!IsValidUtf8(text)) {
    offset_ -= 2;
    SetFailed("text", "not UTF-8");
    return {};
  }
  offset_ += length;
  return text;
}

bool Reader::Finish() {
  if (!failed_ && Remaining() != 0) SetFailed("message", std::to_string(Remaining()) + " bytes left over");
  return !failed_;
}

}  // namespace eng::net
