/*
 * Starts voices, ages them with the game's frames and mixes them into float buffers. Start finds
 * the clip through a cache, limits the settings, works out the first gains and adds the voice;
 * LateFrame then refreshes gain, pitch and position and removes voices that are over. Mix reads
 * those gains and moves its own cursor, but leaves removal to LateFrame. The mutex covers the
 * voice list, master volume and pause flag, since Mix may run on another thread. The clip cache is
 * used without it, so Clip and Start belong on the game's thread.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/Runtime.h"

namespace eng {

namespace {

// NaN fails both comparisons and comes back unchanged, so callers test for finite values first.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Volume and pitch as a source holds them now, kept in the ranges the engine's sources allow.
float LiveVolume(float v) { return std::isfinite(v) ? Clamp(v, 0.0f, 1.0f) : 0.0f; }
// A non-finite pitch falls back to normal speed, whereas a non-finite volume becomes silence.
// Pitch 0 is allowed and holds a voice where it is, so it does not run out.
float LivePitch(float p) { return std::isfinite(p) ? Clamp(p, 0.0f, 3.0f) : 1.0f; }

}  // namespace

void RegisterAudioTypes() {
  RegisterType<AudioSource>();
  RegisterType<AudioListener>();
}

Audio::Audio(Runtime& rt, int clipSampleRate) : runtime_(rt), clipSampleRate_(clipSampleRate) {}

std::shared_ptr<const AudioClip> Audio::Clip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  std::string error;
  std::shared_ptr<const AudioClip> clip;
  if (IsToneSpec(path)) {
    clip = MakeTone(path, clipSampleRate_, &error);
  } else {
    const auto file = std::filesystem::path(runtime_.dataDir()) / path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      error = "cannot open sound \"" + path + "\"";
    } else {
      std::stringstream bytes;
      bytes << in.rdbuf();
      clip = ReadWav(bytes.str(), path, &error);
    }
  }
  if (!clip) runtime_.log().Error("audio: " + error);
  // A file that appears later under a path that has failed is not tried again by this Audio.
  clips_.emplace(path, clip);  // failures too, so each is reported once
  return clip;
}

VoiceId Audio::PlayClipAtPoint(const AudioClipAsset& clip, const glm::vec3& position, float volume) {
  VoiceSettings s;
  s.volume = volume;
  s.spatial = true;
  s.oneShot = true;
  s.position = position;
  return Start(clip.path, s, nullptr);
}

VoiceId Audio::Start(const std::string& path, const VoiceSettings& requested, AudioSource* source) {
  if (path.empty()) return 0;
  if (!std::isfinite(requested.volume) || !std::isfinite(requested.pitch) ||
      !std::isfinite(requested.position.x) || !std::isfinite(requested.position.y) ||
      !std::isfinite(requested.position.z)) {
    runtime_.log().Warning("audio: refused to play \"" + path + "\" with a non-finite volume, pitch or position");
    return 0;
  }
  auto clip = Clip(path);
  if (!clip) return 0;
  Voice v;
  v.clip = std::move(clip);
  v.settings = requested;
  v.settings.volume = Clamp(requested.volume, 0.0f, 1.0f);
  v.settings.pitch = Clamp(requested.pitch, 0.0f, 3.0f);
  v.source = Ref<AudioSource>(source);
  // Tells a voice that had a source from one started without: both can have an empty reference
  // later, but LateFrame must drop just the first kind.
  v.followsSource = source != nullptr;
  // The gains are set before the voice joins the list, because Mix may reach it before the next
  // LateFrame.
  UpdateGains(v, FindListener());
  std::lock_guard lock(mutex_);
  v.id = nextVoice_++;
  Record(path, v.settings, source);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Audio::Record(const std::string& path, const VoiceSettings& s, const AudioSource* source) {
  PlayRecord r;
  r.clip = path;
  r.volume = s.volume;
  r.pitch = s.pitch;
  r.position = s.position;
  r.spatial = s.spatial;
  r.loop = s.loop;
  r.oneShot = s.oneShot;
  r.time = runtime_.time().time;
  r.frame = runtime_.time().frameCount;
  if (source) {
    r.object = source->gameObject().name;
    // Records the volume after the source's own: a one-shot at 0.8 on a source at 0.5 is kept as
    // 0.4. Mute, distance and master volume are left out.
    r.volume = s.volume * LiveVolume(source->Volume);
    r.pitch = LivePitch(source->Pitch);
    r.position = source->transform().position();
  }
  if (plays_.size() >= kMaxKept) plays_.pop_front();
  plays_.push_back(std::move(r));
}

void Audio::Stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

bool Audio::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

double Audio::PlayedSeconds(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_) {
    if (v.id == voice) return v.played;
  }
  return 0.0;
}

size_t Audio::VoiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

int Audio::CountPlays(const std::string& clip) const {
  return static_cast<int>(std::count_if(plays_.begin(), plays_.end(), [&](auto& r) { return r.clip == clip; }));
}

void Audio::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = LiveVolume(volume);
}

void Audio::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

const Transform* Audio::FindListener() {
  auto listeners = runtime_.FindObjectsOfType<AudioListener>();
  std::erase_if(listeners, [](AudioListener* l) { return !l->enabled(); });
  if (listeners.size() > 1 && !warnedListeners_) {
    warnedListeners_ = true;
    runtime_.log().Warning("audio: " + std::to_string(listeners.size()) +
                           " listeners are active; only the first one hears");
  }
  return listeners.empty() ? nullptr : &listeners.front()->transform();
}

void Audio::UpdateGains(Voice& v, const Transform* listener) const {
  float volume = v.settings.volume;
  bool muted = false;
  if (AudioSource* s = v.source.Get()) {
    // The product stays in a local. Written back to the settings, it would shrink the voice's own
    // volume again on each frame.
    volume *= LiveVolume(s->Volume);
    muted = s->Mute;
    v.settings.pitch = LivePitch(s->Pitch);
    v.settings.position = s->transform().position();
  }
  // A muted voice keeps its place in the list and goes on playing silently, so unmuting picks it
  // up further along.
  if (muted) volume = 0.0f;
  v.gainLeft = v.gainRight = volume;
  if (!v.settings.spatial || !listener) return;  // without ears in the scene, sounds play flat

  const glm::vec3 offset = v.settings.position - listener->position();
  const float distance = glm::length(offset);
  // The small floor avoids dividing zero by zero when the near distance is 0, and the far distance
  // may not fall below the near one. With 1 and 500, a sound 4 away gets 1/4, and one 1000 away
  // gets 1/500.
  const float minD = std::max(v.settings.minDistance, 1e-3f);
  const float maxD = std::max(v.settings.maxDistance, minD);
  // The engine's logarithmic roll-off: full volume inside the near distance, then falling as 1/d,
  // and no quieter beyond the far distance.
  const float attenuation = minD / Clamp(distance, minD, maxD);
  float pan = 0.0f;
  if (distance > 1e-4f) pan = Clamp(listener->InverseTransformDirection(offset / distance).x, -1.0f, 1.0f);
  // Equal-power panning keeps a sound as loud in the middle as at either side.
  const float angle = (pan + 1.0f) * static_cast<float>(M_PI) / 4.0f;
  v.gainLeft = volume * attenuation * std::cos(angle) * static_cast<float>(M_SQRT2);
  v.gainRight = volume * attenuation * std::sin(angle) * static_cast<float>(M_SQRT2);
}

void Audio::LateFrame() {
  const Transform* listener = FindListener();
  // Unscaled time keeps sounds at their own speed when game time is slowed or stopped.
  const double dt = runtime_.time().unscaledDeltaTime;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.followsSource && !v.source) {
      // An empty clip marks the voice for the erase below, as erasing inside the loop would upset
      // the iteration. The lock is held until then, so Mix does not meet a null clip.
      v.clip.reset();  // its source went away: the sound goes with it
      continue;
    }
    UpdateGains(v, listener);
    if (!paused_) v.played += dt * v.settings.pitch;
  }
  std::erase_if(voices_, [](const Voice& v) {
    return !v.clip || (!v.settings.loop && v.played >= v.clip->length());
  });
}

void Audio::Mix(float* out, int frames, int channels, int sampleRate) {
  if (!out || frames <= 0 || channels < 1) return;
  // Silence goes in first, so the early returns below still leave a valid buffer and voices can be
  // added on top.
  std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
  if (sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (Voice& v : voices_) {
    const AudioClip& c = *v.clip;
    const size_t clipFrames = c.frames();
    if (clipFrames == 0) continue;
    // Clip frames to move per output frame: a 24000 Hz clip mixed at 48000 Hz moves 0.5 at pitch
    // 1, and 1 at pitch 2.
    const double step = static_cast<double>(c.sampleRate) / sampleRate * v.settings.pitch;
    for (int f = 0; f < frames; ++f) {
      if (v.cursor >= static_cast<double>(clipFrames)) {
        if (!v.settings.loop) break;
        // The remainder is kept so the loop stays in time: in a 100-frame clip, 100.5 becomes 0.5.
        v.cursor = std::fmod(v.cursor, static_cast<double>(clipFrames));
      }
      // Linear interpolation between neighbouring frames; enough for effects resampled by pitch.
      const size_t i = static_cast<size_t>(v.cursor);
      // The last frame of a looping clip blends into the first one; otherwise it blends with
      // itself, which avoids reading past the end.
      const size_t j = i + 1 < clipFrames ? i + 1 : (v.settings.loop ? 0 : i);
      const float t = static_cast<float>(v.cursor - static_cast<double>(i));
      const float left = c.samples[i * c.channels] * (1 - t) + c.samples[j * c.channels] * t;
      const float right = c.channels == 2 ? c.samples[i * 2 + 1] * (1 - t) + c.samples[j * 2 + 1] * t : left;
      if (channels == 1) {
        out[f] += 0.5f * (left * v.gainLeft + right * v.gainRight);
      } else {
        out[f * channels] += left * v.gainLeft;
        out[f * channels + 1] += right * v.gainRight;
      }
      v.cursor += step;
    }
  }
  // The limit is applied to the finished sum, since several voices together can exceed 1.
  for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i) out[i] = Clamp(out[i] * master_, -1.0f, 1.0f);
}

void Audio::Shutdown() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

}  // namespace eng
