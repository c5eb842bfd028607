/*
 * Runs the window side of a frame for a runtime. Attach builds the window, fonts, shaders and
 * textures, then hands them to a module in the runtime. From there BeginFrame reads events, and
 * EndFrame applies the pointer lock, draws, takes a due screenshot, swaps, feeds sound and reads
 * events again. Input, interface, audio and advertisements are looked up in the runtime as they
 * are needed, so they may be absent or join later. The GL parts need this window's context
 * current, both while drawing and while being destroyed.
 */
#include "engine/window/WindowModule.h"

#include <SDL.h>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/Font.h"
#include "engine/window/Gl.h"
#include "engine/ads/Ads.h"
#include "engine/window/Overlay2D.h"
#include "engine/window/SceneRenderer.h"
#include "engine/window/Screenshot.h"
#include "engine/window/TextureCache.h"
#include "engine/window/AudioOutput.h"
#include "engine/window/SdlInput.h"
#include "engine/window/UiPainter.h"
#include "engine/ui/Gui.h"

namespace eng {

// The header only declares this type, so code that needs it complete, such as the module's
// destructor, has to stay in this file.
struct WindowModule::Drawing {
  std::unique_ptr<Font> font;
  std::unique_ptr<Font> bold;  // optional: bold text uses the regular face without it
  SceneRenderer scene;
  Overlay2D overlay;
  std::unique_ptr<TextureCache> textures;
  UiPainter painter;
};

// The window comes first because the shaders and textures need its GL context. `drawing` is
// declared after `window`, so an early return destroys it first, while the context still exists.
// Every return of null happens before AddModule.
WindowModule* WindowModule::Attach(Runtime& rt, const FrontEndOptions& options, std::string* error) {
  std::unique_ptr<Window> window = Window::Open(options.window, error);
  if (!window) return nullptr;
  auto drawing = std::make_unique<Drawing>();
  std::string why;
  drawing->font = Font::Load(options.fontPath.empty() ? Font::kDefaultPath : options.fontPath, &why);
  if (!drawing->font) {
    if (error) *error = why;
    return nullptr;
  }
  // A custom font gets no bold partner, and a bold face that fails to load is not an error: in
  // both cases TextFonts falls back to the regular face.
  if (options.fontPath.empty()) drawing->bold = Font::Load(Font::kDefaultBoldPath, &why);
  if (!drawing->scene.Init(&why) || !drawing->overlay.Init(&why)) {
    if (error) *error = "the graphics driver refused our shaders (" + why + "); " + kNoWindowAdvice;
    return nullptr;
  }
  drawing->textures = std::make_unique<TextureCache>(rt.dataDir(), rt.log());
  WindowModule& front = rt.AddModule<WindowModule>(rt, std::move(window), std::move(drawing));
  front.SetMouseSensitivity(options.mouseSensitivity);
  // The system's browser; SDL starts it with the address as an argument, never through a shell.
  rt.SetUrlOpener([&log = rt.log()](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) log.Warning(std::string("cannot open the browser: ") + SDL_GetError());
  });
  // Sound is optional: if the output cannot be opened, audio_ stays null, and the sound methods
  // below test for that.
  if (options.sound) {
    auto audio = std::make_unique<AudioOutput>();
    if (audio->Open(&why)) {
      audio->SetVolume(options.volume);
      front.audio_ = std::move(audio);
    } else {
      rt.log().Warning(why + "; playing without sound");
    }
  }
  return &front;
}

WindowModule::WindowModule(Runtime& rt, std::unique_ptr<Window> window, std::unique_ptr<Drawing> drawing)
    : rt_(rt), window_(std::move(window)), drawing_(std::move(drawing)), input_(std::make_unique<SdlInput>()) {
  // Gives the render data, and the input and interface modules if they are already there, the real
  // size before the first frame.
  Event_Resized();
  SDL_StartTextInput();
}

WindowModule::~WindowModule() { Shutdown(); }

Font& WindowModule::font() { return *drawing_->font; }

// May run twice, once when called and once from the destructor; shutDown_ makes the second call do
// nothing. Afterwards window_ is null, which turns BeginFrame, EndFrame and DrawFrame into no-ops.
void WindowModule::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // GL objects go before the context that owns them.
  audio_.reset();
  input_.reset();
  // Another window's context may be current. GL names are numbers that mean something only within
  // their context, so deleting them there could hit the other window's objects.
  if (window_) window_->MakeCurrent();
  drawing_.reset();
  window_.reset();
}

void WindowModule::Event_Resized() {
  window_->RefreshSize();
  const int w = window_->width(), h = window_->height();
  RenderWorld::Of(rt_).SetScreenSize(w, h);
  if (auto* input = rt_.GetModule<Input>()) input->SetScreenSize(w, h);
  if (auto* gui = rt_.GetModule<ui::Gui>()) gui->SetScreenSize(w, h);
}

void WindowModule::PumpEvents() {
  auto* input = rt_.GetModule<Input>();
  auto* gui = rt_.GetModule<ui::Gui>();
  // Modules added after the window learn its size here.
  const int w = window_->width(), h = window_->height();
  if (input && (input->screenWidth() != w || input->screenHeight() != h)) input->SetScreenSize(w, h);
  if (gui && (gui->ScreenWidth() != w || gui->ScreenHeight() != h)) gui->SetScreenSize(w, h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) rt_.Quit(0);
    // Handled before the event is passed on, so Handle receives the new width and height.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Event_Resized();
    input_->Handle(e, input, gui, window_->width(), window_->height());
  }
}

// relativeMouse_ and cursorShown_ hold what SDL was last told, so it is called only on a change. A
// locked pointer hides the cursor even when the input module wants it visible.
void WindowModule::SyncPointerLock() {
  auto* input = rt_.GetModule<Input>();
  if (!input) return;
  bool locked = input->PointerLocked();
  if (locked != relativeMouse_) {
    window_->SetRelativeMouse(locked);
    relativeMouse_ = locked;
  }
  bool show = input->CursorVisible() && !locked;
  if (show != cursorShown_) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    cursorShown_ = show;
  }
}

void WindowModule::BeginFrame() {
  if (!window_) return;
  PumpEvents();
}

void WindowModule::EndFrame() {
  if (!window_) return;
  SyncPointerLock();
  DrawFrame();
  // The picture is read before Swap, because the back buffer's contents are undefined after it.
  // The small tolerance absorbs rounding in summed time steps: a request for 2.0 is met at
  // 1.9999999999.
  if (!screenshotPath_.empty() && rt_.time().time >= screenshotAt_ - 1e-9) TakeScreenshot();
  window_->Swap();
  if (audio_) {
    // The device's audio module, unless a mixer was set by hand; it may join after the window.
    if (!audio_->hasMixer()) {
      if (Audio* sounds = rt_.GetModule<Audio>()) {
        // The mixer keeps a bare pointer to the Audio module, which must therefore live as long as
        // the output can call it.
        const int rate = audio_->sampleRate();
        audio_->SetMixer([sounds, rate](float* out, int frames) { sounds->Mix(out, frames, AudioOutput::kChannels, rate); });
      }
    }
    audio_->Feed();
  }
  PumpEvents();
}

// Without a sound output the mixer is dropped, not kept for later.
void WindowModule::SetAudioMixer(std::function<void(float* stereo, int frames)> mixer) {
  if (audio_) audio_->SetMixer(std::move(mixer));
}

int WindowModule::audioSampleRate() const { return audio_ ? audio_->sampleRate() : 0; }

bool WindowModule::hasSound() const { return audio_ != nullptr; }

int64_t WindowModule::audioFramesMixed() const { return audio_ ? audio_->framesMixed() : 0; }

void WindowModule::SetVolume(float volume) {
  if (audio_) audio_->SetVolume(volume);
}

void WindowModule::SetMouseSensitivity(float sensitivity) { input_->SetMouseSensitivity(sensitivity); }

// Draws back to front: cameras, interface, the extra overlay drawer, then an advertisement over
// everything. It does not swap, so a direct caller must do that to show the frame.
void WindowModule::DrawFrame() {
  if (!window_ || !drawing_) return;
  window_->MakeCurrent();
  const int w = window_->width(), h = window_->height();
  glViewport(0, 0, w, h);
  lastDrawCalls_ = 0;
  std::vector<Camera*> cameras = Camera::AllEnabled(rt_);
  if (cameras.empty()) {
    // No camera: say so on screen rather than show a stale picture.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cameras) {
    RenderView view = BuildRenderView(rt_, *cam);
    drawing_->scene.Draw(view, *drawing_->textures);
    // Sums over the cameras, so two of them with 30 and 12 calls give 42. Overlay drawing is not
    // counted.
    lastDrawCalls_ += drawing_->scene.drawCalls();
  }
  drawing_->overlay.Begin(w, h);
  if (cameras.empty()) drawing_->overlay.Text(*drawing_->font, "No camera", 20, {16, 16}, Color{1, 1, 1, 1});
  if (auto* gui = rt_.GetModule<ui::Gui>()) drawing_->painter.Draw(*gui, drawing_->overlay, TextFonts(*drawing_->font, drawing_->bold.get()), *drawing_->textures);
  if (overlayDrawer_) overlayDrawer_(drawing_->overlay, *drawing_->font);
  // An advertisement covers everything while it shows; this build has only its placeholder.
  if (auto* ads = rt_.GetModule<ads::AdService>(); ads && ads->Showing()) {
    const ads::Ad& ad = *ads->Showing();
    drawing_->overlay.Rect({0, 0}, {static_cast<float>(w), static_cast<float>(h)}, kAdBackground);
    // A twelfth of the height but at least 16: a height of 720 gives 60, with the text's top at
    // 300, while 120 would give 10 and is raised to 16.
    const float size = std::max(16.0f, static_cast<float>(h) / 12.0f);
    drawing_->overlay.Text(*drawing_->font, ad.Rewarded() ? "Rewarded video" : "Advertisement", static_cast<int>(size),
                           {size, static_cast<float>(h) / 2.0f - size}, Color{1, 1, 1, 1});
  }
  drawing_->overlay.End();
  std::string glError = gl::TakeError();
  if (!glError.empty()) rt_.log().Warning("drawing the frame: " + glError);
}

// Only one request is held; a new one replaces any still waiting.
void WindowModule::RequestScreenshot(std::string path, double atSeconds) {
  screenshotPath_ = std::move(path);
  screenshotAt_ = atSeconds;
}

void WindowModule::TakeScreenshot() {
  // Emptying the path first makes the request fire once, even if writing fails. A failure sets
  // only the error text, and lastScreenshot_ keeps naming the last file that was written.
  std::string path = std::exchange(screenshotPath_, {});
  std::vector<uint8_t> pixels = ReadFramebuffer(window_->width(), window_->height());
  std::string error;
  if (WritePng(path, window_->width(), window_->height(), pixels, &error)) {
    lastScreenshot_ = path;
    lastScreenshotError_.clear();
    rt_.log().Info("screenshot written to " + path);
  } else {
    lastScreenshotError_ = error;
    rt_.log().Error("screenshot: " + error);
  }
}

}  // namespace eng
