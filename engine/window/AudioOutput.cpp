/*
 * Keeps an SDL audio device supplied by topping up its queue. Until Open has succeeded and a mixer
 * is set, Feed does nothing and returns 0. After that, each Feed works out how many frames the
 * queue lacks, has the mixer fill a buffer, applies volume and limits, and queues the result.
 */
#include "engine/window/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace eng {

bool AudioOutput::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no sound output: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate_;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the game thread
  // Only the rate may differ from the request; SDL converts format and channels itself. The
  // granted rate is stored below, because Feed counts frames with it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    if (error) *error = std::string("no sound output: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sampleRate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

AudioOutput::~AudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }

int AudioOutput::Feed(double aheadSeconds) {
  if (device_ == 0 || !mixer_) return 0;
  const int frameBytes = static_cast<int>(sizeof(float)) * kChannels;
  // Example: 0.06 s at 48000 Hz wants 2880 frames; 16000 queued bytes are 2000 frames of 8 bytes,
  // so 880 are mixed.
  int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_)) / frameBytes;
  int wanted = static_cast<int>(aheadSeconds * sampleRate_) - queued;
  if (wanted <= 0) return 0;
  buffer_.assign(static_cast<size_t>(wanted) * kChannels, 0.0f);
  mixer_(buffer_.data(), wanted);
  for (float& s : buffer_) s = std::isfinite(s) ? std::clamp(s * volume_, -1.0f, 1.0f) : 0.0f;
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
  framesMixed_ += wanted;
  return wanted;
}

}  // namespace eng
