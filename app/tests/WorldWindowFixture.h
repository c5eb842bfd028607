#pragma once
// The world "varnoketh" played alone in a window on a virtual display, as `varnoketh --scene
// varnoketh` plays it: the menu scene, then straight into the world with the player's own body.
// Tests derive a fixture from it, step the game, press keys and take pictures they check by the
// colours that must be in a part of them (pictures stay in the build folder, named by the test).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterSystem.h"
#include "engine/input/Key.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

namespace app::testing {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // Pixels in the box (fractions of the picture) for which `is` holds.
  int Count(float x0, float y0, float x1, float y1, const std::function<bool(int, int, int)>& is) const;
  // The same over a box in pixels (clipped to the picture), for boxes taken from the interface.
  int CountPixels(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& is) const;
  // Mean of r + g + b over the box.
  double Brightness(float x0, float y0, float x1, float y1) const;
};

Picture LoadPicture(const std::string& path);

class WorldWindowFixture : public ::testing::Test {
 protected:
  // The window's size; a fixture may set others in its constructor.
  int width_ = 640, height_ = 360;

  void SetUp() override;
  void TearDown() override;
  void Step(int frames);
  // A key held for one frame, through the input model and the interface.
  void Press(eng::Key key);
  // The next frame as a picture, kept in the build folder as `name`.
  Picture Shoot(const std::string& name);

  eng::Runtime& rt() { return *rt_; }
  eng::WindowModule* front() { return front_; }
  game::CharacterSystem* body() { return body_; }

 private:
  eng::VirtualDisplay display_{1024, 768};
  std::unique_ptr<eng::Runtime> rt_;
  std::unique_ptr<eng::Runtime::Scope> scope_;
  eng::WindowModule* front_ = nullptr;
  game::CharacterSystem* body_ = nullptr;
};

}  // namespace app::testing
