#include "engine/window/Window.h"

#include <SDL.h>
#include <stb_image.h>

#include "engine/window/Gl.h"

namespace eng {

namespace {

// Says which display was tried: a set DISPLAY with no server behind it is not a missing DISPLAY.
std::string NoDisplayReason() {
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  std::string tried;
  if (x11 && *x11) tried += std::string("DISPLAY=") + x11;
  if (wayland && *wayland) tried += std::string(tried.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
  if (tried.empty()) return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
  return "no display answers at " + tried + " (is the display server running?)";
}

// A missing or unreadable icon is not worth refusing a window over: the system's own icon stays.
void SetIcon(SDL_Window* window, const std::string& path) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    SDL_Log("window: no icon from %s: %s", path.c_str(), stbi_failure_reason());
    return;
  }
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) {
      *error = what;
      *error += ": ";
      *error += SDL_GetError();
      *error += "; ";
      *error += kNoWindowAdvice;
    }
    return nullptr;
  };
  if (options.width < 1 || options.height < 1) {
    if (error) *error = "window size must be at least 1 x 1, got " + std::to_string(options.width) + " x " +
                        std::to_string(options.height);
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(NoDisplayReason());
  // SDL counts its subsystems' users; every window holds one use, given back when it closes.
  auto window = std::unique_ptr<Window>(new Window());
  // Without a display SDL falls back to drawing off screen, which would leave a player looking at
  // nothing; only take that when someone asked for it by name (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    if (error) *error = NoDisplayReason() + "; " + kNoWindowAdvice;
    return nullptr;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (!window->window_) return fail("the window could not be created");
  if (!options.iconPath.empty()) SetIcon(window->window_, options.iconPath);
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) return fail("no OpenGL 3.3 context");
  SDL_GL_MakeCurrent(window->window_, window->context_);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  const GLubyte* version = glGetString(GL_VERSION);
  window->glVersion_ = version ? reinterpret_cast<const char*>(version) : "";
  window->RefreshSize();
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::RefreshSize() { SDL_GL_GetDrawableSize(window_, &width_, &height_); }

void Window::SetFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  RefreshSize();
}

void Window::SetRelativeMouse(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

}  // namespace eng
