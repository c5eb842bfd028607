#pragma once
// The device's render state that is not an object: screen size, render settings, the shared
// materials and the models read so far. Lives in the runtime (one per device), made on first use; the window front end sets
// the screen size when the window opens or is resized, headless runs keep the default.

#include "engine/render/Material.h"
#include "engine/render/ModelMesh.h"
#include "engine/render/RenderSettings.h"

namespace eng {

class Runtime;

class RenderWorld {
 public:
  static RenderWorld& Of(Runtime& rt);

  RenderSettings settings;
  MaterialLibrary materials;
  ModelLibrary models;

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  float aspect() const { return static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_); }
  // Refuses sizes below one pixel (a minimised window reports 0 x 0) and keeps the last good one.
  bool SetScreenSize(int width, int height);

  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

 private:
  int screenWidth_ = kDefaultWidth;
  int screenHeight_ = kDefaultHeight;
};

}  // namespace eng
