// What the mixer puts in the buffer the sound device plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

constexpr int kRate = 48000;

RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  return o;
}

struct Levels {
  float left = 0, right = 0;
  int soundingFrames = 0;
};

// Mixes `frames` stereo frames and measures the loudest sample on each side.
Levels Measure(Audio& audio, int frames) {
  std::vector<float> buffer(static_cast<size_t>(frames) * 2, 99.0f);
  audio.Mix(buffer.data(), frames, 2, kRate);
  Levels l;
  for (int f = 0; f < frames; ++f) {
    l.left = std::max(l.left, std::fabs(buffer[f * 2]));
    l.right = std::max(l.right, std::fabs(buffer[f * 2 + 1]));
    if (buffer[f * 2] != 0.0f || buffer[f * 2 + 1] != 0.0f) l.soundingFrames = f + 1;
  }
  return l;
}

struct Device {
  Runtime rt{Quiet()};
  Audio& audio = rt.AddModule<Audio>(rt, kRate);
  Device() { RegisterType<AudioListener>(); }
  // A listener at the origin looking along +Z, so +X is to its right.
  void AddListener() { rt.CreateObject("Ears")->AddComponent<AudioListener>(); }
  VoiceId Sound(glm::vec3 at, bool spatial, float volume = 1.0f, float pitch = 1.0f) {
    VoiceSettings s;
    s.position = at;
    s.spatial = spatial;
    s.volume = volume;
    s.pitch = pitch;
    return audio.Start("tone:1000:0.1", s, nullptr);
  }
};

TEST(Mix, AFlatSoundComesOutAtItsVolumeOnBothSides) {
  Device d;
  d.Sound({0, 0, 0}, false, 0.5f);
  const Levels l = Measure(d.audio, kRate / 10);
  EXPECT_NEAR(l.left, 0.5f, 0.01f);
  EXPECT_NEAR(l.right, 0.5f, 0.01f);
}

struct PlaceCase {
  const char* name;
  glm::vec3 at;
  float left, right;
};

TEST(Mix, SpatialSoundsArePannedAndFadeWithDistance) {
  const PlaceCase cases[] = {
      {"straight ahead", {0, 0, 1}, 1.0f, 1.0f},
      {"on the right", {1, 0, 0}, 0.0f, 1.41421f},
      {"on the left", {-1, 0, 0}, 1.41421f, 0.0f},
      {"ahead, ten times the near distance", {0, 0, 10}, 0.1f, 0.1f},
      {"inside the near distance", {0, 0, 0.25f}, 1.0f, 1.0f},
      {"beyond the far distance it fades no more", {0, 0, 1000}, 0.002f, 0.002f},
  };
  for (const auto& c : cases) {
    Device d;
    d.AddListener();
    d.Sound(c.at, true, 0.5f);  // half volume, so a sound panned fully to one side is not clipped
    // Gains follow the listener at the end of each frame; the first is worked out at the start.
    const Levels l = Measure(d.audio, kRate / 20);
    EXPECT_NEAR(l.left, 0.5f * c.left, 0.01f) << c.name;
    EXPECT_NEAR(l.right, 0.5f * c.right, 0.01f) << c.name;
  }
}

TEST(Mix, TheListenerTurningMovesTheSoundAcross) {
  Device d;
  d.AddListener();
  d.Sound({1, 0, 0}, true, 0.5f);  // on the right at first
  Levels before = Measure(d.audio, 480);
  d.rt.Find("Ears")->transform().SetEulerAngles({0, 180, 0});  // turn round
  d.rt.Step(0.001f);
  Levels after = Measure(d.audio, 480);
  EXPECT_GT(before.right, before.left + 0.3f);
  EXPECT_GT(after.left, after.right + 0.3f);
}

TEST(Mix, PitchChangesHowLongTheClipSoundsInTheBuffer) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    Device d;
    d.Sound({0, 0, 0}, false, 1.0f, pitch);
    const Levels l = Measure(d.audio, kRate);  // one second: longer than the clip at any of these pitches
    EXPECT_NEAR(l.soundingFrames, 0.1 * kRate / pitch, 0.002 * kRate) << "pitch " << pitch;
  }
}

TEST(Mix, MasterVolumePauseAndStopSilenceTheBuffer) {
  Device d;
  const VoiceId v = d.Sound({0, 0, 0}, false);
  d.audio.SetMasterVolume(0.25f);
  EXPECT_NEAR(Measure(d.audio, 480).left, 0.25f, 0.02f);
  d.audio.SetPaused(true);
  EXPECT_EQ(Measure(d.audio, 480).left, 0.0f);
  d.audio.SetPaused(false);
  d.audio.Stop(v);
  EXPECT_EQ(Measure(d.audio, 480).left, 0.0f);
  EXPECT_FALSE(d.audio.IsPlaying(v));
}

TEST(Mix, ManySoundsAreClippedNotWrappedAndMonoOutputWorks) {
  Device d;
  for (int i = 0; i < 8; ++i) d.Sound({0, 0, 0}, false);
  std::vector<float> mono(480, 99.0f);
  d.audio.Mix(mono.data(), 480, 1, kRate);
  const float peak = *std::max_element(mono.begin(), mono.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_FLOAT_EQ(std::fabs(peak), 1.0f);
  d.audio.Mix(nullptr, 480, 2, kRate);  // bad requests are ignored
  d.audio.Mix(mono.data(), -5, 2, kRate);
  d.audio.Mix(mono.data(), 10, 2, 0);
  EXPECT_EQ(mono[0], 0.0f) << "a request at no sample rate leaves silence";
}

TEST(Mix, TwoListenersAreReportedOnce) {
  Device d;
  d.AddListener();
  d.AddListener();
  d.Sound({0, 0, 1}, true);
  d.rt.StepFrames(3, 0.01f);
  EXPECT_EQ(d.rt.log().Count("2 listeners are active"), 1);
}

}  // namespace
