// The on-screen sticks and buttons feed the same named axes and buttons as the keyboard.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Sends finger events to on-screen sticks and buttons and checks the named axes and buttons they
// feed. Most tests go through an Input module: touches are queued, a frame is stepped, then the
// names are read. A control belongs to the finger that began on it until that finger lifts, and
// several tests depend on this. The last test works on a TouchControls object directly, without a
// runtime or frames.
RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  return o;
}

// One stick of radius 100 at (200, 500) feeding the move axes, one fire button, on an 800 x 600 screen.
struct TouchDevice {
  Runtime rt{Quiet()};
  Input& input = rt.AddModule<Input>(rt);
  // The module reference is already bound when this body runs, because members initialise before
  // it.
  TouchDevice() {
    TouchControls c;
    c.AddStick("Move", {200, 500}, 100, "Horizontal", "Vertical");
    c.AddButton("Fire", {600, 400}, {700, 500}, "Touch Fire1");
    input.SetTouchControls(std::move(c));
  }
  void Frame() { rt.Step(1.0f / 64.0f); }
};

struct StickCase {
  const char* name;
  glm::vec2 finger;
  float horizontal, vertical;
};

// Deflection is the finger's offset from the stick's centre divided by the radius, with y flipped:
// (250 - 200) / 100 = 0.5. Past the rim the vector is scaled to length one, so (2, 2) becomes
// about (0.707, 0.707).
TEST(TouchStick, FeedsHorizontalAndVertical) {
  const StickCase cases[] = {
      {"centre", {200, 500}, 0, 0},
      {"half right", {250, 500}, 0.5f, 0},
      {"full up (screen y grows down)", {200, 400}, 0, 1},
      {"down and left", {150, 550}, -0.5f, -0.5f},
      {"beyond the rim is clamped to length one", {500, 500}, 1, 0},
      {"diagonal beyond the rim keeps its direction", {400, 300}, 0.70710678f, 0.70710678f},
  };
  for (const auto& c : cases) {
    TouchDevice d;
    // The touch starts off centre on purpose. The "centre" case still expects 0, so deflection is
    // measured from the stick's centre and not from where the finger landed.
    d.input.Touch(3, 210, 505, TouchPhase::Began);  // begins inside the stick
    d.input.Touch(3, c.finger.x, c.finger.y, TouchPhase::Moved);
    d.Frame();
    EXPECT_NEAR(d.input.GetAxis("Horizontal"), c.horizontal, 1e-5f) << c.name;
    EXPECT_NEAR(d.input.GetAxis("Vertical"), c.vertical, 1e-5f) << c.name;
  }
}

TEST(TouchStick, FollowsItsOwnTouchAndRestsWhenItLifts) {
  TouchDevice d;
  d.input.Touch(1, 700, 100, TouchPhase::Began);  // outside every control: ignored by the stick
  // If this finger were taken, the vertical axis would read 0.5.
  d.input.Touch(1, 200, 450, TouchPhase::Moved);  // sliding onto the stick does not take it
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Vertical"), 0.0f);

  d.input.Touch(2, 200, 500, TouchPhase::Began);
  d.input.Touch(4, 220, 500, TouchPhase::Began);  // a second finger on a held stick takes nothing
  // Had the second finger steered the stick, the horizontal axis would read 1 instead of the 0
  // expected below.
  d.input.Touch(4, 300, 500, TouchPhase::Moved);
  d.input.Touch(2, 200, 450, TouchPhase::Moved);
  d.Frame();
  EXPECT_FLOAT_EQ(d.input.GetAxis("Vertical"), 0.5f);
  EXPECT_EQ(d.input.GetAxis("Horizontal"), 0.0f);
  d.Frame();
  EXPECT_FLOAT_EQ(d.input.GetAxis("Vertical"), 0.5f) << "a finger held still keeps the stick where it is";

  d.input.Touch(2, 200, 450, TouchPhase::Ended);
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Vertical"), 0.0f);
  ASSERT_NE(d.input.touchControls().FindStick("Move"), nullptr);
  // An id of -1 marks the stick as free for the next finger.
  EXPECT_EQ(d.input.touchControls().FindStick("Move")->touchId, -1);
}

TEST(TouchButton, HoldsItsNamedButtonAndTapsAreSeen) {
  TouchDevice d;
  d.input.Touch(5, 650, 450, TouchPhase::Began);
  d.Frame();
  EXPECT_TRUE(d.input.GetButtonDown("Touch Fire1"));
  EXPECT_TRUE(d.input.GetButton("Touch Fire1"));
  d.input.Touch(5, 10, 10, TouchPhase::Moved);  // sliding off keeps the press until the finger lifts
  d.Frame();
  EXPECT_TRUE(d.input.GetButton("Touch Fire1"));
  // The release is matched by finger id, not by place: this point is far outside the button.
  d.input.Touch(5, 10, 10, TouchPhase::Ended);
  d.Frame();
  EXPECT_TRUE(d.input.GetButtonUp("Touch Fire1"));

  // Began and Ended arrive before one step, so both edges show in a single frame, and the touch is
  // listed once, in its last phase.
  d.input.Touch(6, 650, 450, TouchPhase::Began);
  d.input.Touch(6, 650, 450, TouchPhase::Ended);
  d.Frame();
  EXPECT_TRUE(d.input.GetButtonDown("Touch Fire1"));
  EXPECT_TRUE(d.input.GetButtonUp("Touch Fire1"));
  ASSERT_EQ(d.input.Touches().size(), 1u);
  EXPECT_EQ(d.input.Touches()[0].phase, TouchPhase::Ended) << "the game still sees the short touch";
  d.Frame();
  EXPECT_TRUE(d.input.Touches().empty());
}

TEST(TouchControls, SwitchedOffTheyLetGoAndTakeNothing) {
  TouchDevice d;
  // This point is 100 above the centre, exactly on the rim, and still counts as inside the stick.
  d.input.Touch(1, 200, 400, TouchPhase::Began);
  d.Frame();
  ASSERT_FLOAT_EQ(d.input.GetAxis("Vertical"), 1.0f);
  // Switching off must also drop the finger already held, or the axis would stay at 1 with nothing
  // to reset it.
  d.input.touchControls().SetEnabled(false);
  // This lands on the fire button, which would have pressed it had the controls been on.
  d.input.Touch(2, 650, 450, TouchPhase::Began);
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Vertical"), 0.0f);
  EXPECT_FALSE(d.input.GetButton("Touch Fire1"));
  ASSERT_EQ(d.input.Touches().size(), 2u);
  EXPECT_FALSE(d.input.Touches()[1].onControl) << "touches still reach the game as plain touches";
}

TEST(TouchControls, DefaultSetFeedsTheNamesOfTheMobileLayout) {
  TouchControls c = TouchControls::Default(1000, 500);
  std::vector<std::string> fed;
  for (const auto& s : c.sticks()) {
    fed.push_back(s.axisX);
    fed.push_back(s.axisY);
  }
  for (const auto& b : c.buttons()) fed.push_back(b.button);
  for (const char* name : {"Horizontal", "Vertical", "Touch X", "Touch Y", "Touch Fire1", "Fire2", "Fire3", "Jump",
                           "Submit"}) {
    EXPECT_NE(std::find(fed.begin(), fed.end(), name), fed.end()) << name;
  }
  // The aim stick on the right thumb answers a touch at its centre, and nothing else does.
  const TouchStick* aim = c.FindStick("Aim");
  ASSERT_NE(aim, nullptr);
  // One radius to the right of the centre is full deflection. HandleTouch reports that a control
  // took the touch, and the axis can be read at once, with no frame in between.
  EXPECT_TRUE(c.HandleTouch(1, aim->center + glm::vec2(aim->radius, 0), TouchPhase::Began));
  EXPECT_FLOAT_EQ(c.Axis("Touch X"), 1.0f);
  EXPECT_EQ(c.Axis("Horizontal"), 0.0f);
}

}  // namespace
