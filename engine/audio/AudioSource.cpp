/*
 * Turns a source's settings into voices of the Audio module and keeps the id of the main one.
 * One-shot ids are not kept, so Stop leaves those sounds playing. Without an Audio module, the
 * calls do nothing and report no playback.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/runtime/Runtime.h"

namespace eng {

Audio* AudioSource::Module() const { return runtime().GetModule<Audio>(); }

void AudioSource::Play() {
  Audio* audio = Module();
  if (!audio) return;
  // Playing again restarts the clip instead of laying a second copy over it.
  if (main_) audio->Stop(main_);
  main_ = 0;
  if (Clip.empty()) {
    runtime().log().Warning("audio source on \"" + gameObject().name + "\" has no clip to play");
    return;
  }
  VoiceSettings s;
  s.loop = Loop;
  s.spatial = Spatial;
  s.minDistance = MinDistance;
  s.maxDistance = MaxDistance;
  // Volume and pitch stay at 1 in the settings because the module applies the source's own values;
  // copying Volume here would count it twice.
  main_ = audio->Start(Clip.path, s, this);
}

void AudioSource::Stop() {
  if (Audio* audio = Module(); audio && main_) audio->Stop(main_);
  main_ = 0;
}

bool AudioSource::isPlaying() const {
  Audio* audio = Module();
  return audio && audio->IsPlaying(main_);
}

double AudioSource::time() const {
  Audio* audio = Module();
  return audio ? audio->PlayedSeconds(main_) : 0.0;
}

void AudioSource::PlayOneShot(const AudioClipAsset& clip, float volumeScale) {
  Audio* audio = Module();
  if (!audio || clip.empty()) return;
  VoiceSettings s;
  s.volume = volumeScale;
  s.spatial = Spatial;
  s.oneShot = true;
  s.minDistance = MinDistance;
  s.maxDistance = MaxDistance;
  audio->Start(clip.path, s, this);
}

void AudioSource::OnEnable() {
  if (PlayOnAwake && !Clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

// One-shots end with their source too: the module drops voices whose source is gone.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace eng
