#pragma once
// Sound out through SDL2. The game thread mixes and queues a little ahead each frame
// (SDL_QueueAudio) instead of letting SDL's audio thread call the mixer: the mixer then only ever
// runs on the thread that changes the sounds, so it needs no locks and stays deterministic.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AudioOutput {
 public:
  // Fills `frames` frames of interleaved stereo floats in [-1, 1] at the output's sample rate.
  using Mixer = std::function<void(float* stereo, int frames)>;

  // Opens the default output; false with the reason when there is none (the game plays silent).
  bool Open(std::string* error);
  ~AudioOutput();

  void SetMixer(Mixer mixer) { mixer_ = std::move(mixer); }
  bool hasMixer() const { return static_cast<bool>(mixer_); }
  // Master volume in [0, 1] (the player's setting), applied after mixing.
  void SetVolume(float v);
  float volume() const { return volume_; }
  // Tops the device's queue up to `aheadSeconds` of sound; returns the frames mixed.
  int Feed(double aheadSeconds = 0.06);

  bool isOpen() const { return device_ != 0; }
  int64_t framesMixed() const { return framesMixed_; }
  int sampleRate() const { return sampleRate_; }
  static constexpr int kChannels = 2;

 private:
  unsigned device_ = 0;
  int sampleRate_ = 48000;
  float volume_ = 1.0f;
  Mixer mixer_;
  std::vector<float> buffer_;
  int64_t framesMixed_ = 0;
};

}  // namespace eng
