#pragma once
// The audio module's entry header: the device's sounds, mixed without a sound card.
//
// Sources (AudioSource components) and PlayClipAtPoint start voices here. Each frame (LateFrame) the
// module moves every voice on by the frame's real time, drops the ones that finished and works out
// each voice's left and right gain from the listener (AudioListener). Mix fills a float buffer on
// request, so the window front end can feed its sound device from it; it may run on the device's
// thread. Every play is recorded (clip, volume, pitch, position, time) so tests can hear without ears.
//
//   auto* audio = runtime().GetModule<eng::Audio>();
//   audio->PlayClipAtPoint(Sound, transform().position(), 0.8f);

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Module.h"

namespace eng {

class Runtime;

struct PlayRecord {
  std::string clip;        // the asset path ("tone:440:0.2", "sounds/shot.wav")
  std::string object;      // the source's object, empty for PlayClipAtPoint
  float volume = 1.0f;
  float pitch = 1.0f;
  glm::vec3 position{0.0f};
  bool spatial = false;
  bool loop = false;
  bool oneShot = false;
  double time = 0.0;       // game time of the frame it started in
  int64_t frame = 0;
};

struct VoiceSettings {
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool spatial = false;
  bool oneShot = false;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  glm::vec3 position{0.0f};
};

using VoiceId = uint64_t;  // 0 is none

class Audio final : public Module {
 public:
  explicit Audio(Runtime& rt, int clipSampleRate = 48000);

  // Clips by asset path: generated tones or WAV files under the data folder, each loaded once.
  std::shared_ptr<const AudioClip> Clip(const std::string& path);
  // A sound at a fixed point in the world, at `volume`.
  VoiceId PlayClipAtPoint(const AudioClipAsset& clip, const glm::vec3& position, float volume = 1.0f);

  // Voices. `source` (may be null) is followed for position and volume until it goes away.
  VoiceId Start(const std::string& path, const VoiceSettings& settings, AudioSource* source);
  void Stop(VoiceId voice);
  bool IsPlaying(VoiceId voice) const;
  double PlayedSeconds(VoiceId voice) const;  // clip time played, pitch included
  size_t VoiceCount() const;

  // Mixes `frames` frames of interleaved float samples (1 or 2 channels) into `out`.
  void Mix(float* out, int frames, int channels = 2, int sampleRate = 48000);
  void SetMasterVolume(float volume);
  float masterVolume() const { return master_; }
  void SetPaused(bool paused);  // pauses every voice, as when the game's window loses focus
  bool paused() const { return paused_; }

  // What was played, oldest first (a bounded history).
  const std::deque<PlayRecord>& Plays() const { return plays_; }
  int CountPlays(const std::string& clip) const;
  void ClearPlays() { plays_.clear(); }

  void LateFrame() override;
  void Shutdown() override;

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
    Ref<AudioSource> source;
    bool followsSource = false;
    double played = 0.0;  // seconds of clip, on the game's clock
    double cursor = 0.0;  // frames of clip, on the mixer's clock
    float gainLeft = 1.0f, gainRight = 1.0f;
  };
  static constexpr size_t kMaxKept = 10000;

  void UpdateGains(Voice& v, const Transform* listener) const;
  const Transform* FindListener();
  void Record(const std::string& path, const VoiceSettings& s, const AudioSource* source);

  Runtime& runtime_;
  int clipSampleRate_;
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
  mutable std::mutex mutex_;  // voices and master settings, shared with the mixing thread
  std::vector<Voice> voices_;
  VoiceId nextVoice_ = 1;
  float master_ = 1.0f;
  bool paused_ = false;
  std::deque<PlayRecord> plays_;
  std::unordered_set<std::string> warned_;
  bool warnedListeners_ = false;
};

// Registers AudioSource and AudioListener for scene data (safe to call more than once).
void RegisterAudioTypes();

}  // namespace eng
