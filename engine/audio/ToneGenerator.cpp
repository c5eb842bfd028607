/*
 * Builds mono clips from text of the form tone:HZ:SECONDS[:WAVE]. MakeTone checks the parts and
 * the sample rate before it creates a clip, then fills the samples in one pass. A refusal returns
 * null and, if the caller gave an error string, a reason that quotes the text.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/runtime/Format.h"

namespace eng {

// Tests the prefix alone, so "tone:" passes here and is refused by MakeTone.
bool IsToneSpec(std::string_view path) { return path.substr(0, 5) == "tone:"; }

std::shared_ptr<const AudioClip> MakeTone(std::string_view desc, int sampleRate, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
    if (error) *error = "tone \"" + std::string(desc) + "\": " + why;
    return nullptr;
  };
  const auto parts = fmt::Split(desc, ':');
  if (parts.size() < 3 || parts.size() > 4 || parts[0] != "tone") return fail("expected tone:HZ:SECONDS[:WAVE]");
  const auto hz = fmt::ParseFloat(parts[1]);
  const auto seconds = fmt::ParseFloat(parts[2]);
  // Written as !(x > 0) so that a NaN is refused too.
  if (!hz || !(*hz > 0.0f) || *hz > 20000.0f) return fail("the frequency must be above 0 and at most 20000 Hz");
  if (!seconds || !(*seconds > 0.0f) || *seconds > 30.0f) return fail("the length must be above 0 and at most 30 s");
  const std::string wave = parts.size() == 4 ? parts[3] : "sine";
  if (wave != "sine" && wave != "square" && wave != "saw") return fail("unknown wave \"" + wave + "\"");
  if (sampleRate < 1000 || sampleRate > 192000) return fail("sample rate out of range");

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(desc);
  clip->sampleRate = sampleRate;
  clip->channels = 1;
  const size_t frames = static_cast<size_t>(std::llround(static_cast<double>(*seconds) * sampleRate));
  // A very short length can round to zero frames; one sample is kept, because the fade below uses
  // size() - 1.
  clip->samples.resize(std::max<size_t>(frames, 1));
  // Five-millisecond ramps at both ends, so tones start and stop without a click.
  const double ramp = std::max(1.0, 0.005 * sampleRate);
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    // Phase comes from the index, not a running sum, so rounding errors do not build up.
    const double phase = std::fmod(static_cast<double>(i) * *hz / sampleRate, 1.0);
    double v = 0.0;
    if (wave == "sine") v = std::sin(2.0 * M_PI * phase);
    if (wave == "square") v = phase < 0.5 ? 1.0 : -1.0;
    if (wave == "saw") v = 2.0 * phase - 1.0;
    // At 48000 Hz the ramp is 240 samples: sample 0 has gain 0, sample 120 has 0.5.
    const double edge = std::min(static_cast<double>(i), static_cast<double>(clip->samples.size() - 1 - i));
    clip->samples[i] = static_cast<float>(v * std::min(1.0, edge / ramp));
  }
  return clip;
}

}  // namespace eng
