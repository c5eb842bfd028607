/*
 * Turns the bytes of a WAV file into float samples, and writes a clip back out as 16-bit PCM.
 * ReadWav walks the chunks once, keeping pointers into the caller's bytes, and checks the format
 * only after the walk, so the format and data chunks may come in either order. The samples then go
 * through one decoder that scales them to the range -1 to 1. A failure returns null and fills the
 * optional error string with the sound's name and the reason.
 */
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace eng {

namespace {

// Reads little-endian whatever the host's byte order. The bytes are taken as unsigned, since a
// negative char would spread its sign over the higher bits.
uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t U16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

float Sample(const char* p, int bits, bool isFloat) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  if (isFloat) {
    float f;
    uint32_t raw = U32(p);
    std::memcpy(&f, &raw, sizeof f);
    if (!(f == f)) return 0.0f;  // a NaN sample would poison the whole mix
    return f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f);
  }
  switch (bits) {
    case 8: return (static_cast<int>(b[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
    case 16: return static_cast<int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The three bytes fill the top of the word so that the shift back down carries the sign: 00
      // 00 C0 becomes 0xC0000000, then -4194304, which is -0.5.
      int32_t v = static_cast<int32_t>((b[0] << 8) | (b[1] << 16) | (static_cast<uint32_t>(b[2]) << 24)) >> 8;
      return v / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
  }
}

}  // namespace

std::shared_ptr<const AudioClip> ReadWav(std::string_view bytes, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
    if (error) *error = "sound \"" + name + "\": " + why;
    return nullptr;
  };
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return fail("not a RIFF/WAVE file");
  }
  const char* fmt = nullptr;
  uint32_t fmtSize = 0;
  const char* data = nullptr;
  uint32_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const uint32_t size = U32(bytes.data() + at + 4);
    // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap, however large
    // the claimed size is.
    if (size > bytes.size() - at - 8) return fail("chunk \"" + std::string(id) + "\" runs past the end of the file");
    if (id == "fmt ") {
      fmt = bytes.data() + at + 8;
      fmtSize = size;
    } else if (id == "data") {
      data = bytes.data() + at + 8;
      dataSize = size;
    }
    // A 3-byte chunk advances by 12. If an odd last chunk lacks its pad byte, the offset lands one
    // past the end and the loop simply stops.
    at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
  }
  if (!fmt) return fail("no format chunk");
  if (!data) return fail("no data chunk");
  if (fmtSize < 16) return fail("format chunk too short");

  uint16_t format = U16(fmt);
  const int channels = U16(fmt + 2);
  const uint32_t rate = U32(fmt + 4);
  const int blockAlign = U16(fmt + 12);
  const int bits = U16(fmt + 14);
  if (format == kExtensible) {
    if (fmtSize < 40) return fail("extensible format chunk too short");
    format = U16(fmt + 24);  // the sub-format's first two bytes are the plain format code
  }
  const bool isFloat = format == kFloat;
  if (format != kPcm && !isFloat) return fail("compressed sound (format " + std::to_string(format) + ") is not supported");
  if (channels < 1 || channels > 2) return fail(std::to_string(channels) + " channels; only mono and stereo are supported");
  if (rate < 1000 || rate > 192000) return fail("sample rate " + std::to_string(rate) + " is out of range");
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return fail(std::to_string(bits) + "-bit samples are not supported");
  }
  // The copy loop steps by channels and sample size and never uses the block size, so the two must
  // agree: 4 for 16-bit stereo.
  if (blockAlign != channels * bits / 8) return fail("block size does not match channels and sample size");

  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = static_cast<int>(rate);
  clip->channels = channels;
  const size_t count = dataSize / (bits / 8);  // a trailing partial frame is dropped below
  clip->samples.reserve(count);
  // The count is in samples, not frames. With 3 samples in stereo, i = 0 passes and i = 2 fails
  // because 4 > 3, so the odd sample is left out.
  for (size_t i = 0; i + channels <= count; i += channels) {
    for (int c = 0; c < channels; ++c) clip->samples.push_back(Sample(data + (i + c) * (bits / 8), bits, isFloat));
  }
  return clip;
}

std::string WriteWav16(const AudioClip& clip) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::string out = "RIFF";
  // The 36 is what follows this field before the samples: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, kPcm);
  put16(out, static_cast<uint16_t>(clip.channels));
  put32(out, static_cast<uint32_t>(clip.sampleRate));
  put32(out, static_cast<uint32_t>(clip.sampleRate * clip.channels * 2));
  put16(out, static_cast<uint16_t>(clip.channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (float s : clip.samples) {
    const float clamped = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    // Scaling by 32767 keeps 1.0 inside the 16-bit range. ReadWav divides by 32768, so 1.0 comes
    // back as about 0.99997.
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(clamped * 32767.0f)));
  }
  return out;
}

}  // namespace eng
