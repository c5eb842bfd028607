// Without a display the front end refuses to open and says how to run instead.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/WindowModule.h"

using namespace eng;

namespace {

TEST(NoDisplay, OpeningAWindowFailsWithAdvice) {
  // Point SDL at an X server that does not exist.
  setenv("DISPLAY", ":9999", 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Runtime rt;
  std::string error;
  EXPECT_EQ(WindowModule::Attach(rt, {}, &error), nullptr);
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_NE(error.find("xvfb"), std::string::npos) << error;
  EXPECT_EQ(rt.GetModule<WindowModule>(), nullptr) << "a failed front end leaves no module behind";
  unsetenv("DISPLAY");
}

TEST(NoDisplay, NoDisplayAtAllIsRefusedRatherThanDrawnOffScreen) {
  // SDL would fall back to its off-screen driver here; a player would see nothing.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  std::string error;
  EXPECT_EQ(Window::Open({}, &error), nullptr);
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST(NoDisplay, ImpossibleWindowSizesAreRefusedBeforeTouchingTheSystem) {
  for (auto [w, h] : {std::pair{0, 720}, std::pair{1280, -1}}) {
    WindowOptions options;
    options.width = w;
    options.height = h;
    std::string error;
    EXPECT_EQ(Window::Open(options, &error), nullptr);
    EXPECT_NE(error.find("at least 1 x 1"), std::string::npos) << error;
  }
}

}  // namespace
