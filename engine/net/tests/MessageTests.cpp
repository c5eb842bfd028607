/*
 * Checks the binary message format from both sides: what Writer produces, Reader must give back
 * unchanged, and what breaks the format must be refused by either. Fixed tables pin down the exact
 * bytes on the wire and the error text for each kind of bad input. A small sample message with its
 * own Encode and Decode then goes through thousands of random and damaged buffers, where anything
 * accepted must encode back to the same bytes. Reader and Writer both remember a failure, so
 * callers make all their calls first and ask once at the end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/net/Message.h"

namespace eng::net {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, so they can be compared with == and outlive the Writer they came from.
Bytes Of(std::span<const uint8_t> s) { return Bytes(s.begin(), s.end()); }

// The bytes carry no type tags, so the reads must follow the writes in the same order, with text
// limits that fit.
TEST(Message, EveryTypeSurvivesARoundTrip) {
  Writer w;
  w.WriteU8(0);
  w.WriteU8(255);
  w.WriteU16(0xBEEF);
  w.WriteI32(std::numeric_limits<int32_t>::min());
  w.WriteI32(-1);
  w.WriteU32(0xFFFFFFFFu);
  w.WriteFloat(-0.0f);
  w.WriteFloat(std::numeric_limits<float>::max());
  w.WriteFloat(std::numeric_limits<float>::denorm_min());
  w.WriteBool(true);
  w.WriteBool(false);
  w.WriteText("");
  w.WriteText("Grüße, 僵尸 🧟", 64);
  w.WriteText(std::string(kMaxTextLimit, 'z'), kMaxTextLimit);
  w.WriteVec3(glm::vec3(1.5f, -2.25f, 1e-3f));
  w.WriteQuat(glm::quat(0.5f, -0.5f, 0.25f, 1.0f));  // glm takes w first
  ASSERT_FALSE(w.Failed()) << w.Error();

  Reader r(w.Bytes());
  EXPECT_EQ(r.ReadU8(), 0);
  EXPECT_EQ(r.ReadU8(), 255);
  EXPECT_EQ(r.ReadU16(), 0xBEEF);
  EXPECT_EQ(r.ReadI32(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(r.ReadI32(), -1);
  EXPECT_EQ(r.ReadU32(), 0xFFFFFFFFu);
  const float negZero = r.ReadFloat();
  // -0.0f compares equal to 0.0f, so only the sign bit shows that it survived.
  EXPECT_TRUE(negZero == 0.0f && std::signbit(negZero));
  EXPECT_EQ(r.ReadFloat(), std::numeric_limits<float>::max());
  EXPECT_EQ(r.ReadFloat(), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_EQ(r.ReadText(64), "Grüße, 僵尸 🧟");
  EXPECT_EQ(r.ReadText(kMaxTextLimit), std::string(kMaxTextLimit, 'z'));
  EXPECT_EQ(r.ReadVec3<glm::vec3>(), glm::vec3(1.5f, -2.25f, 1e-3f));
  const glm::quat q = r.ReadQuat<glm::quat>();
  EXPECT_EQ(q.w, 0.5f);
  EXPECT_EQ(q.x, -0.5f);
  EXPECT_EQ(q.y, 0.25f);
  EXPECT_EQ(q.z, 1.0f);
  EXPECT_TRUE(r.Finish()) << r.Error();
}

TEST(Message, WireLayoutIsLittleEndianWhateverTheMachine) {
  // A plain struct without glm, to show that ReadQuat fills members by name and not by their place
  // in memory.
  struct Q {
    float x, y, z, w;
  };
  struct Case {
    const char* name;
    std::function<void(Writer&)> write;
    Bytes expected;
  };
  // Low byte first throughout: -2 is 0xFFFFFFFE and gives FE FF FF FF, and 1.0f is 0x3F800000 and
  // gives 00 00 80 3F. Text has a two-byte length in front, so "hi" starts with 02 00.
  const std::vector<Case> cases = {
      {"u16", [](Writer& w) { w.WriteU16(0x0102); }, {0x02, 0x01}},
      {"u32", [](Writer& w) { w.WriteU32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
      {"i32 -2", [](Writer& w) { w.WriteI32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float 1", [](Writer& w) { w.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"bool", [](Writer& w) { w.WriteBool(true); }, {0x01}},
      {"text", [](Writer& w) { w.WriteText("hi"); }, {0x02, 0x00, 'h', 'i'}},
      // x, y, z, w on the wire even though glm keeps w first in memory.
      {"quat order",
       [](Writer& w) { w.WriteQuat(glm::quat(4.0f, 1.0f, 2.0f, 3.0f)); },
       [] {
         // The expected bytes are built from single floats, whose layout the float case above pins
         // down.
         Writer ref;
         for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) ref.WriteFloat(f);
         return Of(ref.Bytes());
       }()},
  };
  for (const Case& c : cases) {
    Writer w;
    c.write(w);
    EXPECT_EQ(Of(w.Bytes()), c.expected) << c.name;
  }
  // The same bytes read into a plain struct keep the names.
  Writer w;
  w.WriteQuat(glm::quat(4.0f, 1.0f, 2.0f, 3.0f));
  Reader r(w.Bytes());
  const Q q = r.ReadQuat<Q>();
  EXPECT_EQ(q.x, 1.0f);
  EXPECT_EQ(q.w, 4.0f);
}

TEST(Message, BadBuffersFailTheWholeMessage) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(Reader&)> read;
    const char* errorMentions;
  };
  // All text cases read with a limit of 8, which is where "over 8" in the expected errors comes
  // from.
  const auto text = [](Reader& r) { r.ReadText(8); };
  // Each entry breaks one rule and names the error it must give. "text over max" has all nine
  // bytes present, so only the limit can refuse it. The huge prefix claims 65535 bytes with one
  // present and must be refused for the limit, not for the missing body.
  const std::vector<Case> cases = {
      {"empty u8", {}, [](Reader& r) { r.ReadU8(); }, "u8"},
      {"u16 short", {0x01}, [](Reader& r) { r.ReadU16(); }, "u16"},
      {"u32 short", {1, 2, 3}, [](Reader& r) { r.ReadU32(); }, "u32"},
      {"i32 short", {1}, [](Reader& r) { r.ReadI32(); }, "i32"},
      {"float short", {0, 0, 0x80}, [](Reader& r) { r.ReadFloat(); }, "float"},
      {"float NaN", {0x00, 0x00, 0xC0, 0x7F}, [](Reader& r) { r.ReadFloat(); }, "not finite"},
      {"float +inf", {0x00, 0x00, 0x80, 0x7F}, [](Reader& r) { r.ReadFloat(); }, "not finite"},
      {"bool 2", {0x02}, [](Reader& r) { r.ReadBool(); }, "bool"},
      {"bool 0xFF", {0xFF}, [](Reader& r) { r.ReadBool(); }, "bool"},
      {"text length cut", {0x03}, text, "text length"},
      {"text body cut", {0x05, 0x00, 'a', 'b'}, text, "says 5"},
      {"text over max", {0x09, 0x00, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}, text, "over 8"},
      {"text huge prefix", {0xFF, 0xFF, 'a'}, text, "over 8"},
      {"text stray continuation", {0x01, 0x00, 0x80}, text, "UTF-8"},
      {"text overlong slash", {0x02, 0x00, 0xC0, 0xAF}, text, "UTF-8"},
      {"text surrogate", {0x03, 0x00, 0xED, 0xA0, 0x80}, text, "UTF-8"},
      {"text past U+10FFFF", {0x04, 0x00, 0xF4, 0x90, 0x80, 0x80}, text, "UTF-8"},
      {"text cut mid-character", {0x02, 0x00, 0xE2, 0x82}, text, "UTF-8"},
      {"vec3 missing z", {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}, [](Reader& r) { r.ReadVec3<glm::vec3>(); }, "float"},
      {"quat missing w",
       Bytes(12, 0),
       [](Reader& r) { r.ReadQuat<glm::quat>(); },
       "float"},
      {"trailing byte", {0x01, 0x00}, [](Reader& r) { r.ReadU8(); }, "left over"},
      {"failure mid-message",
       {0x07, 0x02, 0x01, 0x00, 0x00, 0x00},
       [](Reader& r) {
         // The u8 is fine, the bool is 2, and the four bytes after it would make a good u32. The
         // error must still be the bool's, so later reads may not replace the first failure.
         r.ReadU8();
         r.ReadBool();
         r.ReadU32();
       },
       "bool"},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes);
    c.read(r);
    // The trailing-byte case reads without trouble and fails only in Finish, so Failed and Error
    // are looked at afterwards.
    EXPECT_FALSE(r.Finish()) << c.name;
    EXPECT_TRUE(r.Failed()) << c.name;
    EXPECT_NE(r.Error().find(c.errorMentions), std::string::npos) << c.name << ": " << r.Error();
  }
}

TEST(Message, AFailedReaderStaysFailedAndStopsMoving) {
  // The leading 2 is not a valid bool, so the very first read fails, at offset 0.
  const Bytes bytes = {0x02, 0x10, 0x20, 0x30, 0x40, 'x'};
  Reader r(bytes);
  EXPECT_FALSE(r.ReadBool());
  ASSERT_TRUE(r.Failed());
  const size_t at = r.Offset();
  // Bytes that would decode fine on their own are not handed out after the failure.
  EXPECT_EQ(r.ReadU8(), 0);
  // After a failure each read returns the zero or empty value of its type and leaves the offset
  // alone.
  EXPECT_EQ(r.ReadU32(), 0u);
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_EQ(r.Offset(), at);
  EXPECT_NE(r.Error().find("offset 0"), std::string::npos) << r.Error();
}

TEST(Message, WriterRefusesWhatAReaderWouldRefuse) {
  struct Case {
    const char* name;
    std::function<void(Writer&)> write;
  };
  // The text one byte over kMaxTextLimit is given a far larger limit of its own, which shows that
  // a caller cannot raise the cap. In the last case C3 announces a second byte that 28 cannot be.
  const std::vector<Case> cases = {
      {"NaN", [](Writer& w) { w.WriteFloat(std::numeric_limits<float>::quiet_NaN()); }},
      {"infinity in a vector", [](Writer& w) { w.WriteVec3(glm::vec3(0, std::numeric_limits<float>::infinity(), 0)); }},
      {"text over max", [](Writer& w) { w.WriteText("123456789", 8); }},
      {"text over the u16 prefix", [](Writer& w) { w.WriteText(std::string(kMaxTextLimit + 1, 'a'), 1 << 20); }},
      {"text not UTF-8", [](Writer& w) { w.WriteText("\xC3\x28"); }},
  };
  for (const Case& c : cases) {
    Writer w;
    // One good byte goes in first, so the size check after Clear shows that written data is
    // discarded along with the error.
    w.WriteU8(1);
    c.write(w);
    EXPECT_TRUE(w.Failed()) << c.name;
    EXPECT_FALSE(w.Error().empty()) << c.name;
    w.Clear();
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.Size(), 0u);
  }
}

TEST(Message, Utf8Validation) {
  struct Case {
    // A std::string and not a char pointer, so the last case can carry a NUL inside its ten bytes.
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain ascii", true},
      {"\xC2\xA9", true},           // ©
      {"\xE2\x82\xAC", true},       // €
      {"\xF0\x9F\xA7\x9F", true},   // 🧟
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xF0\x80\x80\x80", false},  // overlong
      {"\xED\xBF\xBF", false},      // surrogate
      {"\xF8\x88\x80\x80\x80", false},
      {"\xFF", false},
      {"abc\xE2\x82", false},
      {std::string("nul\0inside", 10), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// A message shape of the kind the layer above sends.
struct Sample {
  // The shape mixes fields that take any bytes, such as kind and count, with ones that can be
  // refused: flag, name and value.
  uint8_t kind = 0;
  bool flag = false;
  std::string name;
  float value = 0.0f;
  uint16_t count = 0;
};

// Field order and the name limit of 8 must match Decode. The "crowbar" sample takes 1 + 1 + (2 +
// 7) + 4 + 2 = 17 bytes.
void Encode(Writer& w, const Sample& s) {
  w.WriteU8(s.kind);
  w.WriteBool(s.flag);
  w.WriteText(s.name, 8);
  w.WriteFloat(s.value);
  w.WriteU16(s.count);
}

// Needs no checks between reads, as a failed Reader hands out zeros and Finish reports it. On
// false, s may be partly filled.
bool Decode(std::span<const uint8_t> bytes, Sample& s) {
  Reader r(bytes);
  s.kind = r.ReadU8();
  s.flag = r.ReadBool();
  s.name = r.ReadText(8);
  s.value = r.ReadFloat();
  s.count = r.ReadU16();
  return r.Finish();
}

TEST(Message, RandomAndMangledBuffersDecodeCanonicallyOrFail) {
  // A fixed seed gives the same buffers on every run, so a reported case number can be reproduced.
  std::mt19937 rng(20261222);
  Writer valid;
  Encode(valid, Sample{3, true, "crowbar", 12.5f, 7});
  ASSERT_FALSE(valid.Failed());
  const Bytes good = Of(valid.Bytes());

  int accepted = 0;
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    Bytes b;
    switch (i % 4) {
      case 0:  // pure noise
        b.resize(rng() % 24);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        break;
      case 1:  // one byte changed
        b = good;
        // The new byte may happen to equal the old one, and many changes to kind, count or value
        // are still valid, so this case supplies most of the accepted buffers.
        b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:  // cut short
        // Keeps 0 to 16 of the 17 bytes, so some field is always cut and the buffer must be
        // refused.
        b.assign(good.begin(), good.begin() + static_cast<long>(rng() % good.size()));
        break;
      case 3:  // junk appended
        b = good;
        b.push_back(static_cast<uint8_t>(rng()));
        break;
    }
    Sample s;
    if (Decode(b, s)) {
      ++accepted;
      // Anything accepted must be exactly what its own values encode to: no slack for smuggling.
      Writer again;
      Encode(again, s);
      ASSERT_FALSE(again.Failed());
      ASSERT_EQ(Of(again.Bytes()), b) << "case " << i;
    } else {
      ++refused;
    }
  }
  // Both outcomes must actually have been exercised for the checks above to mean anything.
  EXPECT_GT(accepted, 100);
  // The 1000 cut and 1000 lengthened buffers are refused by themselves, which puts this bound well
  // within reach.
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace eng::net
