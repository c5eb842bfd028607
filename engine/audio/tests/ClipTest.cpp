// Reading WAV files and generating tones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

// The cases name only the fields that differ from a plain 16-bit mono file.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace eng;
using namespace std::string_literals;

namespace {

void Put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The defaults describe a valid file, and each field changes one thing about it. Designated
// initialisers must follow declaration order, so moving a field here can stop the cases from
// compiling.
struct WavSpec {
  int format = 1, channels = 1, rate = 8000, bits = 16;
  int blockAlign = -1;       // -1: the right one
  std::string data;          // raw sample bytes
  std::string before;        // chunks placed before "fmt "
  bool dataFirst = false;
  bool extensible = false;
  bool noFmt = false, noData = false;
};

// Assembles the file by hand instead of calling WriteWav16, so a mistake shared by the writer and
// the reader cannot hide itself.
std::string Wav(const WavSpec& w) {
  std::string fmt;
  Put16(fmt, w.extensible ? 0xFFFE : w.format);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  // ReadWav does not look at this byte rate, so no case depends on it.
  Put32(fmt, w.rate * w.channels * w.bits / 8);
  Put16(fmt, w.blockAlign >= 0 ? w.blockAlign : w.channels * w.bits / 8);
  Put16(fmt, w.bits);
  if (w.extensible) {
    // The 22 bytes after this count are 2 for valid bits, 4 for the channel mask and 16 for the
    // sub-format. With the 18 before them they make the 40 that ReadWav asks for.
    Put16(fmt, 22);
    Put16(fmt, w.bits);
    Put32(fmt, 0);
    Put16(fmt, w.format);
    // ReadWav looks only at the first two bytes of the sub-format, so any filler will do.
    fmt += std::string(14, '\x01');  // the rest of the sub-format GUID
  }
  std::string fmtChunk = "fmt ";
  Put32(fmtChunk, static_cast<uint32_t>(fmt.size()));
  fmtChunk += fmt;
  std::string dataChunk = "data";
  // The size counts the real bytes and leaves out the pad byte added below: three 8-bit samples
  // are recorded as 3 and take up 4.
  Put32(dataChunk, static_cast<uint32_t>(w.data.size()));
  dataChunk += w.data;
  if (w.data.size() % 2) dataChunk.push_back('\0');
  std::string body = "WAVE" + w.before;
  if (w.dataFirst && !w.noData) body += dataChunk;
  if (!w.noFmt) body += fmtChunk;
  if (!w.dataFirst && !w.noData) body += dataChunk;
  std::string out = "RIFF";
  // ReadWav skips this overall size and goes by the length of the bytes it is given.
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// Takes ints because values above 0x7F would be a narrowing error in a list of signed chars.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

struct GoodCase {
  const char* name;
  WavSpec desc;
  int channels;
  std::vector<float> samples;
};

TEST(WavReader, ReadsEverySupportedSampleForm) {
  std::string float32;
  for (float f : {0.5f, -0.25f}) {
    uint32_t raw;
    // Copies the bit pattern; a cast would convert the value to an integer instead.
    std::memcpy(&raw, &f, 4);
    Put32(float32, raw);
  }
  // Samples are little-endian: 00 40 is 0x4000, and 16384 / 32768 is 0.5. In the 8-bit row, 0xC0
  // is 192, and (192 - 128) / 128 is also 0.5.
  const GoodCase cases[] = {
      {"16-bit", {.data = Bytes({0x00, 0x40, 0x00, 0xC0})}, 1, {0.5f, -0.5f}},
      {"8-bit is unsigned", {.bits = 8, .data = Bytes({0xC0, 0x40, 0x80})}, 1, {0.5f, -0.5f, 0.0f}},
      {"24-bit", {.bits = 24, .data = Bytes({0x00, 0x00, 0x40, 0x00, 0x00, 0xC0})}, 1, {0.5f, -0.5f}},
      {"32-bit", {.bits = 32, .data = Bytes({0, 0, 0, 0x40})}, 1, {0.5f}},
      {"float", {.format = 3, .bits = 32, .data = float32}, 1, {0.5f, -0.25f}},
      {"extensible float", {.format = 3, .bits = 32, .data = float32, .extensible = true}, 1, {0.5f, -0.25f}},
      {"stereo", {.channels = 2, .data = Bytes({0x00, 0x40, 0x00, 0xC0})}, 2, {0.5f, -0.5f}},
      {"other chunks first, padded to even", {.data = Bytes({0x00, 0x40}), .before = "LIST\x03\0\0\0abc\0"s}, 1, {0.5f}},
      {"data before format", {.data = Bytes({0x00, 0x40}), .dataFirst = true}, 1, {0.5f}},
      {"a partial last frame is dropped", {.channels = 2, .data = Bytes({0x00, 0x40, 0x00, 0xC0, 0x00, 0x40})}, 2,
       {0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto clip = ReadWav(Wav(c.desc), "t.wav", &error);
    ASSERT_TRUE(clip) << c.name << ": " << error;
    EXPECT_EQ(clip->channels, c.channels) << c.name;
    EXPECT_EQ(clip->sampleRate, 8000) << c.name;
    // The loop below indexes both lists by the expected size, so a mismatch has to end the test
    // here.
    ASSERT_EQ(clip->samples.size(), c.samples.size()) << c.name;
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(clip->samples[i], c.samples[i], 1e-4f) << c.name;
  }
}

TEST(WavReader, RefusesWhatItCannotPlayAndSaysWhy) {
  std::string truncated = Wav({.data = Bytes({0, 0, 0, 0})});
  // Only data bytes are cut: the chunk still claims 4 and just 1 is left.
  truncated.resize(truncated.size() - 3);  // the data chunk now claims more than the file holds
  // Cases built with Wav break one thing in a valid file, so the check they name is the one that
  // refuses them. The s suffix keeps the zero bytes in a literal, which would otherwise end at the
  // first one.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a RIFF/WAVE file"},
      {"RIFF\0\0\0\0AVI "s, "not a RIFF/WAVE file"},
      {truncated, "runs past the end"},
      {Wav({.data = "ab", .noFmt = true}), "no format chunk"},
      {Wav({.noData = true}), "no data chunk"},
      {Wav({.format = 2, .data = "ab"}), "compressed sound"},
      {Wav({.channels = 3, .data = "abcdef"}), "only mono and stereo"},
      {Wav({.channels = 0, .data = "ab"}), "only mono and stereo"},
      {Wav({.rate = 0, .data = "ab"}), "sample rate 0"},
      {Wav({.bits = 12, .data = "ab"}), "12-bit"},
      {Wav({.format = 3, .bits = 64, .data = "abcdefgh"}), "64-bit"},
      {Wav({.blockAlign = 7, .data = "ab"}), "block size"},
  };
  for (const auto& [bytes, message] : cases) {
    std::string error;
    EXPECT_FALSE(ReadWav(bytes, "bad.wav", &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
  }
  const std::string shortFmt = "RIFF\x14\0\0\0WAVEfmt \x08\0\0\0abcdefgh"s;
  std::string error;
  // An empty data chunk is added so that the missing-data check passes and the 8-byte format chunk
  // is what gets refused.
  EXPECT_FALSE(ReadWav(shortFmt + "data\0\0\0\0"s, "bad.wav", &error));
  EXPECT_NE(error.find("too short"), std::string::npos) << error;
}

TEST(WavReader, WhatWeWriteWeReadBack) {
  AudioClip clip;
  clip.sampleRate = 22050;
  clip.channels = 2;
  clip.samples = {0.0f, 1.0f, -1.0f, 0.25f, 0.5f, -0.75f};
  std::string error;
  auto back = ReadWav(WriteWav16(clip), "round.wav", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->frames(), 3u);
  // Truncation and the 32767 against 32768 scale each cost up to 1/32768, and together that stays
  // just under 1/16000.
  for (size_t i = 0; i < clip.samples.size(); ++i) EXPECT_NEAR(back->samples[i], clip.samples[i], 1.0f / 16000);
}

TEST(Tones, ATonePlaysItsPitchForItsLength) {
  std::string error;
  auto tone = MakeTone("tone:440:0.2", 48000, &error);
  ASSERT_TRUE(tone) << error;
  EXPECT_NEAR(tone->length(), 0.2, 1.0 / 48000);
  int crossings = 0;
  float peak = 0.0f;
  for (size_t i = 1; i < tone->samples.size(); ++i) {
    // Adds one whenever neighbouring samples differ in sign.
    crossings += (tone->samples[i - 1] < 0) != (tone->samples[i] < 0);
    peak = std::max(peak, std::fabs(tone->samples[i]));
  }
  // A sine changes sign twice a cycle: 440 Hz for 0.2 s is 88 cycles, so about 176 crossings, with
  // 2 allowed for the ends.
  EXPECT_NEAR(crossings, 2 * 440 * 0.2, 2);
  EXPECT_NEAR(peak, 1.0f, 1e-3f);
  EXPECT_LT(std::fabs(tone->samples.front()), 1e-6f) << "tones start from silence, without a click";
  EXPECT_LT(std::fabs(tone->samples.back()), 1e-6f);

  auto square = MakeTone("tone:100:0.1:square", 8000, &error);
  ASSERT_TRUE(square) << error;
  // Sample 400 of 800 is exactly 5 cycles in, so the phase is 0 and the square is high. It is also
  // far past the 40-sample ramp, so the gain is 1.
  EXPECT_FLOAT_EQ(square->samples[400], 1.0f);
}

TEST(Tones, BadTonesAreRefused) {
  // The "nan" row is refused whether the parser rejects the word or returns a NaN, since MakeTone
  // requires a frequency greater than 0.
  for (const char* desc : {"tone:", "tone:440", "tone:abc:1", "tone:0:1", "tone:-5:1", "tone:440:0", "tone:440:31",
                           "tone:30000:1", "tone:440:1:bell", "tone:nan:1", "tone:440:1:sine:extra"}) {
    std::string error;
    EXPECT_FALSE(MakeTone(desc, 48000, &error)) << desc;
    EXPECT_NE(error.find(desc), std::string::npos) << error;
  }
  EXPECT_TRUE(IsToneSpec("tone:440:0.2"));
  // The word "tone" further along a path does not count, so ordinary files may use it in their
  // names.
  EXPECT_FALSE(IsToneSpec("sounds/tone.wav"));
}

}  // namespace
