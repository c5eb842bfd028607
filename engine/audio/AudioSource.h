#pragma once
// A sound emitter on a scene object: one main clip (Play, Stop, Loop) and any number of one-shot
// sounds over it (PlayOneShot). Volume and pitch are read live, as the engine's sources do, so a
// change while the clip plays is heard; pitch also changes how long a clip lasts.
//
//   {"type": "AudioSource", "Clip": "tone:440:0.2", "Volume": 0.5, "PlayOnAwake": false}
//   source->PlayOneShot(SoundFire, 0.8f);

#include "engine/scene/Types.h"

namespace eng {

class Audio;

class AudioSource : public Behaviour {
 public:
  VK_COMPONENT(AudioSource)
  AudioClipAsset Clip;
  float Volume = 1.0f;  // 0 to 1
  float Pitch = 1.0f;   // 0 to 3; 1 plays at the clip's own speed
  bool Loop = false;
  bool PlayOnAwake = true;
  bool Spatial = false;  // placed at the object and attenuated by distance to the listener
  float MinDistance = 1.0f;
  float MaxDistance = 500.0f;
  bool Mute = false;

  static void Describe(auto& t) {
    t.Field("Clip", &AudioSource::Clip);
    t.Field("Volume", &AudioSource::Volume);
    t.Field("Pitch", &AudioSource::Pitch);
    t.Field("Loop", &AudioSource::Loop);
    t.Field("PlayOnAwake", &AudioSource::PlayOnAwake);
    t.Field("Spatial", &AudioSource::Spatial);
    t.Field("MinDistance", &AudioSource::MinDistance);
    t.Field("MaxDistance", &AudioSource::MaxDistance);
    t.Field("Mute", &AudioSource::Mute);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
  }

  void Play();
  void Stop();
  bool isPlaying() const;
  double time() const;  // seconds into the main clip
  void PlayOneShot(const AudioClipAsset& clip, float volumeScale = 1.0f);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Audio* Module() const;
  uint64_t main_ = 0;
};

}  // namespace eng
