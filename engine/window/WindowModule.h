#pragma once
// The window front end: shows a runtime's scenes in a window and takes screenshots.
//
// It reads the window's events at BeginFrame and again after each frame is shown, so the input
// and interface modules (Input, ui::Gui) see them at their next BeginFrame whatever order the
// modules were added in. Closing the window quits the device; a resize changes the screen size of
// the render data, the input and the interface. At EndFrame it draws every enabled camera in depth
// order, the retained interface, the immediate-mode controls and any extra overlay, then swaps; the
// pointer lock of the input module turns on SDL's relative mouse mode. Sound: the Audio module's
// mixer tops up SDL's sound queue once a frame. Nothing here changes game state, so a headless run of
// the same scene behaves the same.
//
//   std::string error;
//   auto* front = eng::WindowModule::Attach(rt, options, &error);
//   if (!front) { std::cerr << error; return 4; }     // no display: the error says what to do
//   front->RequestScreenshot("shot.png", 2.0);        // after two seconds of game time

#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Module.h"
#include "engine/scene/FieldCodec.h"
#include "engine/window/Window.h"

namespace eng {

class Runtime;
class Font;
class Overlay2D;
class SceneRenderer;
class TextureCache;
class SdlInput;
class AudioOutput;

struct FrontEndOptions {
  WindowOptions window;
  std::string fontPath;         // empty: the system's DejaVu Sans
  float mouseSensitivity = 1.0f;
  float volume = 1.0f;          // master volume in [0, 1]
  bool sound = true;            // open a sound output (a machine without one plays silent)
};

class WindowModule : public Module {
 public:
  // The placeholder an advertisement shows as: dark grey over the whole window, with its kind written on it.
  static constexpr Color kAdBackground{0.125f, 0.125f, 0.125f, 1.0f};
  // Opens the window and adds the module to `rt`; null with the reason when no window can be had.
  static WindowModule* Attach(Runtime& rt, const FrontEndOptions& options, std::string* error);
  // The GL-side parts, made before the module joins the runtime so a failure leaves no module.
  struct Drawing;
  WindowModule(Runtime& rt, std::unique_ptr<Window> window, std::unique_ptr<Drawing> drawing);
  ~WindowModule() override;

  void BeginFrame() override;
  void EndFrame() override;
  void Shutdown() override;

  // Writes a PNG of the first frame drawn at or after `atSeconds` of game time.
  void RequestScreenshot(std::string path, double atSeconds);
  bool ScreenshotPending() const { return !screenshotPath_.empty(); }
  // The last screenshot's outcome: the file written, or the reason it failed.
  const std::string& LastScreenshot() const { return lastScreenshot_; }
  const std::string& LastScreenshotError() const { return lastScreenshotError_; }

  // Sound: the device's Audio module is mixed into the output by itself; `mixer` replaces it
  // (interleaved stereo floats at the output's rate, see AudioOutput).
  void SetAudioMixer(std::function<void(float* stereo, int frames)> mixer);
  int audioSampleRate() const;
  bool hasSound() const;
  int64_t audioFramesMixed() const;
  void SetVolume(float volume);
  void SetMouseSensitivity(float sensitivity);

  // Extra 2D drawing after the interface each frame (a frame-time read-out, a debug label).
  void SetOverlayDrawer(std::function<void(Overlay2D&, Font&)> drawer) { overlayDrawer_ = std::move(drawer); }
  // Draws one frame now without stepping the runtime (benchmarks, a loading screen).
  void DrawFrame();

  Window& window() { return *window_; }
  Font& font();
  int lastDrawCalls() const { return lastDrawCalls_; }

 private:
  void Event_Resized();
  void PumpEvents();
  void SyncPointerLock();
  void TakeScreenshot();

  Runtime& rt_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Drawing> drawing_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<AudioOutput> audio_;
  bool relativeMouse_ = false;
  bool cursorShown_ = true;
  std::function<void(Overlay2D&, Font&)> overlayDrawer_;
  std::string screenshotPath_;
  double screenshotAt_ = 0;
  std::string lastScreenshot_, lastScreenshotError_;
  int lastDrawCalls_ = 0;
  bool shutDown_ = false;
};

}  // namespace eng
