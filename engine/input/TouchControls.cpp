/*
 * Turns touches into stick values and button holds, which are read back by axis or button name.
 * HandleTouch ties a touch id to the control it begins on, and later events for that id go to the
 * same control wherever the finger moves. Held state lasts until the lift or ReleaseAll, while the
 * pressed marks outlast a lift. ClearFrameMarks must therefore run once per frame, after the marks
 * are read.
 */
#include "engine/input/TouchControls.h"

#include <algorithm>

namespace eng {

namespace {

glm::vec2 StickValue(const TouchStick& s, glm::vec2 position) {
  // With centre (100, 100) and radius 50, a touch at (100, 50) gives (0, -1), flipped to (0, 1),
  // which is full up. One at (200, 100) has length 2 and is cut to (1, 0).
  glm::vec2 offset = (position - s.center) / s.radius;
  offset.y = -offset.y;  // screen y grows downwards; pushing the stick up is positive
  const float length = glm::length(offset);
  return length > 1.0f ? offset / length : offset;
}

bool Inside(const TouchButton& b, glm::vec2 p) {
  return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

}  // namespace

// The returned reference holds only until the next AddStick, which may move the vector's storage.
TouchStick& TouchControls::AddStick(std::string name, glm::vec2 center, float radius, std::string axisX,
                                    std::string axisY) {
  TouchStick s;
  s.name = std::move(name);
  s.center = center;
  s.radius = radius > 0.0f ? radius : 1.0f;  // a zero radius would divide by zero on every touch
  s.axisX = std::move(axisX);
  s.axisY = std::move(axisY);
  sticks_.push_back(std::move(s));
  return sticks_.back();
}

TouchButton& TouchControls::AddButton(std::string name, glm::vec2 min, glm::vec2 max, std::string button) {
  TouchButton b;
  b.name = std::move(name);
  // Sorting the corners lets callers pass any two opposite ones; Inside would match nothing with
  // min above max.
  b.min = glm::min(min, max);
  b.max = glm::max(min, max);
  b.button = std::move(button);
  buttons_.push_back(std::move(b));
  return buttons_.back();
}

TouchControls TouchControls::Default(float w, float h) {
  TouchControls c;
  // Sizes follow the shorter side, so they survive a rotation of the screen: 1280 by 720 gives a
  // stick radius of 86.4 and buttons 72 wide.
  const float r = 0.12f * std::min(w, h);
  const float size = 0.1f * std::min(w, h);
  c.AddStick("Move", {0.15f * w, 0.75f * h}, r, "Horizontal", "Vertical");
  c.AddStick("Aim", {0.85f * w, 0.75f * h}, r, "Touch X", "Touch Y");
  auto button = [&](const char* name, float x, float y, const char* feeds) {
    c.AddButton(name, {x * w - size / 2, y * h - size / 2}, {x * w + size / 2, y * h + size / 2}, feeds);
  };
  button("Fire", 0.70f, 0.55f, "Touch Fire1");
  button("Aim Down Sights", 0.93f, 0.45f, "Fire2");
  button("Use", 0.93f, 0.30f, "Fire3");
  button("Jump", 0.80f, 0.45f, "Jump");
  button("Reload", 0.93f, 0.15f, "Submit");
  return c;
}

bool TouchControls::HandleTouch(int id, glm::vec2 p, TouchPhase phase) {
  if (!enabled_) return false;
  const bool lifting = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
  bool taken = false;
  for (auto& s : sticks_) {
    if (s.touchId == id) {
      taken = true;
      if (lifting) {
        s.touchId = -1;
        s.value = glm::vec2(0.0f);
      } else {
        s.value = StickValue(s, p);
      }
    }
  }
  for (auto& b : buttons_) {
    auto it = std::find(b.touchIds.begin(), b.touchIds.end(), id);
    if (it != b.touchIds.end()) {
      taken = true;
      if (lifting) b.touchIds.erase(it);
    }
  }
  // A touch that began off the controls ends here, so sliding onto a stick or button does not
  // press it.
  if (taken || phase != TouchPhase::Began) return taken;

  // A new touch: the first free stick under it, else every button under it.
  for (auto& s : sticks_) {
    if (s.touchId < 0 && glm::length(p - s.center) <= s.radius) {
      s.touchId = id;
      s.value = StickValue(s, p);
      return true;
    }
  }
  for (auto& b : buttons_) {
    if (Inside(b, p)) {
      b.touchIds.push_back(id);
      b.pressedSinceFrame = true;
      taken = true;
    }
  }
  return taken;
}

void TouchControls::SetEnabled(bool on) {
  // Must let go now: once disabled, HandleTouch ignores the lifts, and a held control would stay
  // held.
  if (!on) ReleaseAll();
  enabled_ = on;
}

// Leaves pressedSinceFrame alone, so a press made earlier in the frame still counts.
void TouchControls::ReleaseAll() {
  for (auto& s : sticks_) {
    s.touchId = -1;
    s.value = glm::vec2(0.0f);
  }
  for (auto& b : buttons_) b.touchIds.clear();
}

// The sum is not clamped: two sticks pushed fully along the same axis give 2.
float TouchControls::Axis(const std::string& axis) const {
  float sum = 0.0f;
  for (auto& s : sticks_) {
    if (s.axisX == axis) sum += s.value.x;
    if (s.axisY == axis) sum += s.value.y;
  }
  return sum;
}

bool TouchControls::ButtonHeld(const std::string& button) const {
  for (auto& b : buttons_) {
    if (b.button == button && !b.touchIds.empty()) return true;
  }
  return false;
}

bool TouchControls::ButtonPressedSinceFrame(const std::string& button) const {
  for (auto& b : buttons_) {
    if (b.button == button && b.pressedSinceFrame) return true;
  }
  return false;
}

void TouchControls::ClearFrameMarks() {
  for (auto& b : buttons_) b.pressedSinceFrame = false;
}

// Gives the first match if names repeat; the pointer is good only until another stick is added.
TouchStick* TouchControls::FindStick(const std::string& name) {
  for (auto& s : sticks_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

TouchButton* TouchControls::FindButton(const std::string& name) {
  for (auto& b : buttons_) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

}  // namespace eng
