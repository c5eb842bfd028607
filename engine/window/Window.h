#pragma once
// The operating system's window with an OpenGL 3.3 core context, through SDL2.
//
// Opening fails with a sentence a player can act on when there is no display or no usable GL
// driver: the game is then run with --headless, or under a virtual display (Xvfb).

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowOptions {
  std::string title = "Varnoketh";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless, so a resolution change never upsets the monitor
  bool vsync = true;
  bool resizable = true;
  std::string iconPath;  // a PNG shown in the title bar and task bar; empty keeps the system's own
};

class Window {
 public:
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The drawable size in pixels (differs from the window size on high-density screens).
  int width() const { return width_; }
  int height() const { return height_; }
  void RefreshSize();
  void SetFullscreen(bool on);
  void SetRelativeMouse(bool on);
  void Swap();
  // Several windows may be open (a test's host and client); each draws with its own context.
  void MakeCurrent();
  SDL_Window* handle() const { return window_; }
  const std::string& glVersion() const { return glVersion_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::string glVersion_;
};

// The advice printed with every failure to open a window.
inline constexpr const char* kNoWindowAdvice =
    "run with --headless, or start a virtual display (for example: xvfb-run -a varnoketh)";

}  // namespace eng
