#pragma once
// Byte framing for messages. Little-endian on the wire whatever the machine. Every read is checked:
// the first bad value marks the Reader failed, later reads return zero, and the caller drops the
// whole message instead of acting on half of it. Floats must be finite (a NaN position from a bad
// peer would poison the simulation), booleans must be 0 or 1, text must be valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

inline constexpr size_t kDefaultMaxText = 1024;
inline constexpr size_t kMaxTextLimit = 0xFFFF;  // the length prefix is a u16

bool IsValidUtf8(std::string_view text);

class Writer {
 public:
  void WriteU8(uint8_t v);
  void WriteU16(uint16_t v);
  void WriteI32(int32_t v);
  void WriteU32(uint32_t v);
  void WriteFloat(float v);  // non-finite values fail the writer
  void WriteBool(bool v);
  // u16 byte length then the bytes. Longer than maxLength or not UTF-8: the writer fails.
  void WriteText(std::string_view text, size_t maxLength = kDefaultMaxText);
  // Anything with float members x, y, z (glm::vec3 included).
  template <class V>
  void WriteVec3(const V& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
  }
  // Anything with float members x, y, z, w; written in that order whatever the memory layout.
  template <class Q>
  void WriteQuat(const Q& q) {
    WriteFloat(q.x);
    WriteFloat(q.y);
    WriteFloat(q.z);
    WriteFloat(q.w);
  }

  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  std::span<const uint8_t> Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  void Clear();

 private:
  void Put(uint32_t v, int count);
  void SetFailed(std::string why);

  std::vector<uint8_t> bytes_;
  bool failed_ = false;
  std::string error_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t ReadU8();
  uint16_t ReadU16();
  int32_t ReadI32();
  uint32_t ReadU32();
  float ReadFloat();
  bool ReadBool();
  std::string ReadText(size_t maxLength = kDefaultMaxText);
  template <class V>
  V ReadVec3() {
    V v{};
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    return v;
  }
  template <class Q>
  Q ReadQuat() {
    Q q{};
    q.x = ReadFloat();
    q.y = ReadFloat();
    q.z = ReadFloat();
    q.w = ReadFloat();
    return q;
  }

  // True when nothing failed and every byte was consumed; leftover bytes fail the reader, since
  // a message longer than its reader expects was not written by this build.
  bool Finish();

  bool Failed() const { return failed_; }
  // The first failure, with the offset where it happened.
  const std::string& Error() const { return error_; }
  size_t Offset() const { return offset_; }
  size_t Remaining() const { return bytes_.size() - offset_; }

 private:
  bool Take(size_t count, const char* what);
  uint32_t Get(int count);
  void SetFailed(const char* what, std::string detail);

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace eng::net
