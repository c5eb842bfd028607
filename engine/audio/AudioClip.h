#pragma once
// Sound data: a clip of float samples in [-1, 1], mono or stereo (interleaved), read from a WAV
// file or generated as a tone so the game needs no binary assets.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;
  int channels = 1;
  std::vector<float> samples;  // frames × channels, interleaved

  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a RIFF/WAVE file held in memory: PCM of 8, 16, 24 or 32 bits, or 32-bit float, mono or
// stereo. Anything else, and any chunk that runs past the end, is refused with a reason.
std::shared_ptr<const AudioClip> ReadWav(std::string_view bytes, const std::string& name, std::string* error);
// The inverse for 16-bit PCM; tests and tools write their sounds with it.
std::string WriteWav16(const AudioClip& clip);

// "tone:440:0.2" is a 440 Hz sine for 0.2 s; "tone:220:1:square" picks another wave (sine, square,
// saw). Frequencies above 0 and up to 20 000 Hz, lengths above 0 and up to 30 s.
std::shared_ptr<const AudioClip> MakeTone(std::string_view desc, int sampleRate, std::string* error);
bool IsToneSpec(std::string_view path);

}  // namespace eng
