// Sources, one-shots and sounds at a point, as the game hears them: through the play records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/runtime/Runtime.h"

using namespace eng;
using nlohmann::json;

namespace {

// A power of two is exact in binary, so frame times add up without rounding and the tests can
// expect exact frame counts.
constexpr float kFrame = 1.0f / 64.0f;

RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = LogLevel::Off;
  return o;
}

// Fires one one-shot in a chosen frame, as a weapon's shot does.
class Shooter : public Behaviour {
 public:
  VK_COMPONENT(Shooter)
  AudioClipAsset Sound;
  float Scale = 1.0f;
  int Frame = 2;
  void Update() override {
    // The source is looked up on the shooter's own object, so a scene that uses this component
    // must put an AudioSource there too.
    if (runtime().time().frameCount == Frame) gameObject().GetComponent<AudioSource>()->PlayOneShot(Sound, Scale);
  }
  // These names are the keys used in the scene JSON. The cases below leave out Frame, so its
  // default of 2 decides when the shot is fired.
  static void Describe(auto& t) {
    t.Field("Sound", &Shooter::Sound);
    t.Field("Scale", &Shooter::Scale);
    t.Field("Frame", &Shooter::Frame);
  }
};

// Members are initialised in order, so the runtime exists before the audio module is added to it.
// The constructor registers the component types before a Load can name them.
struct Device {
  Runtime rt{Quiet()};
  Audio& audio = rt.AddModule<Audio>(rt);
  Device() {
    RegisterAudioTypes();
    RegisterType<Shooter>();
  }
  // Returns the first object in the runtime, which keeps ownership, or null if there is none. A
  // failed load is recorded as a test failure but does not end the test.
  GameObject* Load(const json& objects) {
    std::string error;
    EXPECT_TRUE(rt.scenes().LoadSceneFromJson("test", {{"objects", objects}}, &error)) << error;
    return rt.objects().empty() ? nullptr : rt.objects().front().get();
  }
};

// The first three numbers are settings on the source and the shot; the heard pair is what the play
// record must show. In the loud row, 2 times 3 is held to a volume of 1 and a pitch of 5 to 3.
struct OneShotCase {
  const char* name;
  float volume, pitch, scale;
  float heardVolume, heardPitch;
};

TEST(AudioSource, AOneShotIsRecordedAtTheRightVolumeAndPitch) {
  const OneShotCase cases[] = {
      {"plain", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
      {"source volume times the shot's scale", 0.5f, 1.0f, 0.8f, 0.4f, 1.0f},
      {"raised pitch", 1.0f, 3.0f, 1.0f, 1.0f, 3.0f},
      {"loud settings are kept in range", 2.0f, 5.0f, 3.0f, 1.0f, 3.0f},
  };
  for (const auto& c : cases) {
    // A fresh device for each case keeps earlier plays out of the count.
    Device d;
    d.Load(json::array({{{"name", "Gun"}, {"position", {1, 2, 3}},
                         {"components", {{{"type", "AudioSource"}, {"PlayOnAwake", false}, {"Volume", c.volume},
                                          {"Pitch", c.pitch}},
                                         {{"type", "Shooter"}, {"Sound", "tone:880:0.1"}, {"Scale", c.scale}}}}}}));
    // Three frames take the run through frame 2, in which the shot is fired.
    d.rt.StepFrames(3, kFrame);
    // This must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(d.audio.Plays().size(), 1u) << c.name;
    const PlayRecord& r = d.audio.Plays().front();
    EXPECT_EQ(r.clip, "tone:880:0.1") << c.name;
    EXPECT_EQ(r.object, "Gun") << c.name;
    EXPECT_FLOAT_EQ(r.volume, c.heardVolume) << c.name;
    EXPECT_FLOAT_EQ(r.pitch, c.heardPitch) << c.name;
    EXPECT_TRUE(r.oneShot) << c.name;
    EXPECT_EQ(r.frame, 2) << c.name;
    EXPECT_DOUBLE_EQ(r.time, 2 * kFrame) << c.name;
    EXPECT_EQ(r.position, glm::vec3(1, 2, 3)) << c.name;
  }
}

// The expected count is clip length times 64 frames a second over pitch: 0.25 s gives 16 frames at
// pitch 1, 8 at pitch 2 and 32 at pitch 0.5.
struct PlayCase {
  const char* name;
  bool loop;
  float pitch;
  int framesPlayingFor;  // -1: still playing after 200 frames
};

TEST(AudioSource, AClipPlaysForItsLengthOverPitchUnlessItLoops) {
  const PlayCase cases[] = {
      {"quarter second", false, 1.0f, 16},
      {"double pitch halves it", false, 2.0f, 8},
      {"half pitch doubles it", false, 0.5f, 32},
      {"looping goes on", true, 1.0f, -1},
  };
  for (const auto& c : cases) {
    Device d;
    GameObject* obj = d.Load(json::array({{{"name", "Radio"},
                                           {"components", {{{"type", "AudioSource"}, {"Clip", "tone:440:0.25"},
                                                            {"PlayOnAwake", false}, {"Loop", c.loop},
                                                            {"Pitch", c.pitch}}}}}}));
    auto* source = obj->GetComponent<AudioSource>();
    source->Play();
    EXPECT_TRUE(source->isPlaying()) << c.name;
    int frames = 0;
    // The cap ends the loop for the looping case, and is far above the 32 frames of the longest
    // case that stops by itself.
    while (source->isPlaying() && frames < 200) {
      d.rt.Step(kFrame);
      ++frames;
    }
    EXPECT_EQ(frames == 200 ? -1 : frames, c.framesPlayingFor) << c.name;
  }
}

// Takes one looping source through stop, disable, enable and destroy in turn. Each step starts
// from the state the one before it left, so the order matters.
TEST(AudioSource, StopDisableAndDestroyEndTheSound) {
  Device d;
  GameObject* obj = d.Load(json::array({{{"name", "Engine"},
                                         {"components", {{{"type", "AudioSource"}, {"Clip", "tone:110:1"},
                                                          {"Loop", true}}}}}}));
  auto* source = obj->GetComponent<AudioSource>();
  EXPECT_TRUE(source->isPlaying()) << "PlayOnAwake starts the clip when the scene loads";
  ASSERT_EQ(d.audio.Plays().size(), 1u);
  EXPECT_TRUE(d.audio.Plays()[0].loop);
  // Four frames are 0.0625 s, well inside the 1 s clip, so the loop has not yet wrapped the time.
  d.rt.StepFrames(4, kFrame);
  EXPECT_DOUBLE_EQ(source->time(), 4 * kFrame);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0);

  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->SetEnabled(true);  // PlayOnAwake plays again on enable, as the engine's sources do
  EXPECT_TRUE(source->isPlaying());

  source->PlayOneShot({"tone:880:1"});
  // One voice is the clip restarted by enabling the source, the other is the one-shot beside it.
  EXPECT_EQ(d.audio.VoiceCount(), 2u);
  d.rt.Destroy(obj);
  // Two frames are only 1/32 s, so the 1 s one-shot cannot have run out by itself; its voice is
  // gone because the source is.
  d.rt.StepFrames(2, kFrame);
  EXPECT_EQ(d.audio.VoiceCount(), 0u) << "the one-shot ends with its source";
}

TEST(Audio, ASoundAtAPointIsRecordedThereAndSpatial) {
  Device d;
  d.rt.Step(kFrame);
  d.audio.PlayClipAtPoint({"tone:300:0.5"}, {4, 0, -2}, 0.7f);
  ASSERT_EQ(d.audio.Plays().size(), 1u);
  const PlayRecord& r = d.audio.Plays().front();
  EXPECT_EQ(r.position, glm::vec3(4, 0, -2));
  EXPECT_TRUE(r.spatial);
  EXPECT_FLOAT_EQ(r.volume, 0.7f);
  // No source plays this sound, so the record names no object.
  EXPECT_TRUE(r.object.empty());
  EXPECT_EQ(d.audio.CountPlays("tone:300:0.5"), 1);
  // 40 frames are 0.625 s, enough for the 0.5 s tone to finish and its voice to be dropped.
  d.rt.StepFrames(40, kFrame);
  EXPECT_EQ(d.audio.VoiceCount(), 0u);
}

TEST(Audio, BadSoundsAreRefusedWithALogLineOnce) {
  Device d;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(d.audio.PlayClipAtPoint({"tone:300:0.5"}, {nan, 0, 0}), 0u);
  EXPECT_EQ(d.audio.PlayClipAtPoint({"tone:300:0.5"}, {0, 0, 0}, nan), 0u);
  // Both non-finite requests are logged, while the missing file below is asked for twice and
  // logged once.
  EXPECT_EQ(d.rt.log().Count("non-finite"), 2);
  EXPECT_EQ(d.audio.PlayClipAtPoint({"sounds/missing.wav"}, {0, 0, 0}), 0u);
  EXPECT_EQ(d.audio.PlayClipAtPoint({"sounds/missing.wav"}, {0, 0, 0}), 0u);
  EXPECT_EQ(d.rt.log().Count("cannot open sound \"sounds/missing.wav\""), 1);
  EXPECT_EQ(d.audio.PlayClipAtPoint({"tone:99999:1"}, {0, 0, 0}), 0u);
  // The reason MakeTone gives for refusing the frequency has to reach the log.
  EXPECT_TRUE(d.rt.log().Contains("at most 20000 Hz"));
  EXPECT_TRUE(d.audio.Plays().empty());
}

TEST(AudioSource, WithoutTheModuleSourcesAreSilentNotBroken) {
  // No Device is used here, since it would add the audio module, so the type is registered by
  // hand.
  RegisterType<AudioSource>();
  Runtime rt(Quiet());
  auto* source = rt.CreateObject("Lonely")->AddComponent<AudioSource>();
  source->Clip = {"tone:440:0.1"};
  source->Play();
  source->PlayOneShot({"tone:440:0.1"});
  EXPECT_FALSE(source->isPlaying());
  // Stepping checks that frame updates also cope with a source that has no module behind it.
  rt.StepFrames(2, kFrame);
}

}  // namespace
