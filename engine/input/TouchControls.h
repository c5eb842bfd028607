#pragma once
// The on-screen control set for touch screens: sticks and buttons that feed the same named axes and
// buttons as the keyboard and mouse, so game code never asks which device moved it.
//
// Positions are window pixels from the top-left corner, as touch events arrive. A stick takes the
// first touch that begins inside its circle and follows it until it lifts; its value is the offset
// from the centre over the radius, at most 1 long, with up positive. A button is held while any touch
// that began on it stays down. The front end draws the controls from the state kept here.

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct TouchStick {
  std::string name;
  glm::vec2 center{0.0f};
  float radius = 1.0f;
  std::string axisX, axisY;  // named axes it feeds
  // State.
  int touchId = -1;          // the touch that holds it, -1 when free
  glm::vec2 value{0.0f};     // x right, y up, |value| <= 1
};

struct TouchButton {
  std::string name;
  glm::vec2 min{0.0f}, max{0.0f};  // the rectangle that takes touches
  std::string button;               // named button it feeds
  // State.
  std::vector<int> touchIds;        // touches that began on it and are still down
  bool pressedSinceFrame = false;   // a touch began on it since the last frame (taps count)
};

class TouchControls {
 public:
  TouchStick& AddStick(std::string name, glm::vec2 center, float radius, std::string axisX, std::string axisY);
  TouchButton& AddButton(std::string name, glm::vec2 min, glm::vec2 max, std::string button);
  // Move stick and fire button on the left and right thumbs, the rest along the right edge.
  static TouchControls Default(float screenWidth, float screenHeight);

  // Routes one touch; true when a control took it. Disabled controls take nothing and rest.
  bool HandleTouch(int id, glm::vec2 position, TouchPhase phase);
  void SetEnabled(bool on);
  bool enabled() const { return enabled_; }
  void ReleaseAll();

  // Sum of the sticks feeding `axis`.
  float Axis(const std::string& axis) const;
  bool ButtonHeld(const std::string& button) const;
  bool ButtonPressedSinceFrame(const std::string& button) const;
  void ClearFrameMarks();

  const std::vector<TouchStick>& sticks() const { return sticks_; }
  const std::vector<TouchButton>& buttons() const { return buttons_; }
  TouchStick* FindStick(const std::string& name);
  TouchButton* FindButton(const std::string& name);

 private:
  std::vector<TouchStick> sticks_;
  std::vector<TouchButton> buttons_;
  bool enabled_ = true;
};

}  // namespace eng
