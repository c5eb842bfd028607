// Keys, named buttons and axes across frames, the pointer lock and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Feeds device events into a real Input module hosted by a Runtime, steps that runtime, then
// checks what keys, named buttons, axes and text report. Events go in first and a frame has to
// follow, because the answers refresh at the step. Pointer lock, pointer position and screen size
// are the exception, read straight back with no frame between. Each test builds its own runtime,
// so nothing held in one test leaks into the next. Console echo is off, and tests of refused input
// read the runtime's log instead.
RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  return o;
}

// The runtime has to be declared before the reference: members initialise in declaration order,
// and the reference binds to the module that AddModule creates inside that runtime.
struct Device {
  Runtime rt{Quiet()};
  Input& input = rt.AddModule<Input>(rt);
  void Frame() { rt.Step(1.0f / 64.0f); }
};

struct KeyFrame {
  const char* events;  // what happens before the frame: 'd' down, 'u' up, in order
  bool held, down, up;
};

TEST(Keys, HeldWentDownAndWentUpAcrossFrames) {
  // Each row is one frame; the events arrive between the previous frame and this one.
  const KeyFrame frames[] = {
      {"", false, false, false},
      {"d", true, true, false},    // pressed
      {"", true, false, false},    // still held: no second edge
      {"d", true, false, false},   // a repeated down while held is no new press
      {"u", false, false, true},   // released
      {"", false, false, false},
      {"du", false, true, true},   // tapped between two frames: seen going down and up
      {"ud", true, true, false},   // already up, then down: a press (the stray up changes nothing)
      {"ud", true, false, false},  // released and pressed again between frames: held throughout
      {"u", false, false, true},
  };
  // One device serves the whole table, so each row starts from the state the row before left
  // behind. Reordering rows changes their meaning: the first "ud" is a press only because "du"
  // ended with the key up, while the second finds the key held.
  Device d;
  int row = 0;
  for (const auto& f : frames) {
    // Any character other than 'd' counts as an up, so a typo in the table would release the key
    // instead of failing.
    for (const char* e = f.events; *e; ++e) *e == 'd' ? d.input.KeyDown(Key::R) : d.input.KeyUp(Key::R);
    d.Frame();
    EXPECT_EQ(d.input.GetKey(Key::R), f.held) << "frame " << row;
    EXPECT_EQ(d.input.GetKeyDown(Key::R), f.down) << "frame " << row;
    EXPECT_EQ(d.input.GetKeyUp(Key::R), f.up) << "frame " << row;
    EXPECT_FALSE(d.input.GetKey(Key::C)) << "other keys stay untouched, frame " << row;
    ++row;
  }
}

TEST(Keys, EventsBetweenFramesWaitForTheNextFrame) {
  Device d;
  d.Frame();
  d.input.KeyDown(Key::Escape);
  EXPECT_FALSE(d.input.GetKey(Key::Escape)) << "a frame's answers must not change under its components";
  EXPECT_FALSE(d.input.GetKeyDown(Key::Escape));
  d.Frame();
  EXPECT_TRUE(d.input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(d.input.AnyKeyDown());
}

// Neither "Fire2" nor "Jump" is pressed by name here; the default bindings must carry the mouse
// and controller presses to them.
TEST(Keys, MouseAndControllerButtonsAreKeysToo) {
  Device d;
  d.input.MouseButton(1, true);
  d.input.ControllerButton(Key::PadA, true);
  d.input.MouseButton(7, true);  // a mouse button nobody binds is ignored, not a crash
  d.Frame();
  EXPECT_TRUE(d.input.GetKeyDown(Key::Mouse1));
  EXPECT_TRUE(d.input.GetButtonDown("Fire2"));
  EXPECT_TRUE(d.input.GetButtonDown("Jump"));
}

// The button is held while at least one of its keys is, and its edges come from that combined
// state. A second key joining or the first one leaving therefore makes no edge; only the last
// release does.
TEST(Buttons, OneButtonFedByTwoKeysHasOneEdgeEachWay) {
  Device d;
  d.input.MouseButton(0, true);
  d.Frame();
  EXPECT_TRUE(d.input.GetButtonDown("Fire1"));
  d.input.KeyDown(Key::LeftControl);  // the second binding joins in
  d.Frame();
  EXPECT_TRUE(d.input.GetButton("Fire1"));
  EXPECT_FALSE(d.input.GetButtonDown("Fire1"));
  d.input.MouseButton(0, false);  // one of the two lets go: still held
  d.Frame();
  EXPECT_TRUE(d.input.GetButton("Fire1"));
  EXPECT_FALSE(d.input.GetButtonUp("Fire1"));
  d.input.KeyUp(Key::LeftControl);
  d.Frame();
  EXPECT_FALSE(d.input.GetButton("Fire1"));
  EXPECT_TRUE(d.input.GetButtonUp("Fire1"));
  // Both events land before the same step, so the frame must report the down and the up edge
  // together.
  d.input.KeyDown(Key::Return);
  d.input.KeyUp(Key::Return);
  d.Frame();
  EXPECT_TRUE(d.input.GetButtonDown("Submit")) << "a tap reaches the named button too";
  EXPECT_TRUE(d.input.GetButtonUp("Submit"));
}

struct AxisCase {
  const char* name;
  std::vector<Key> keys;
  float horizontal, vertical;
};

TEST(Axes, MoveKeysGiveUnitAxes) {
  const AxisCase cases[] = {
      {"nothing", {}, 0, 0},
      {"W", {Key::W}, 0, 1},
      {"S", {Key::S}, 0, -1},
      {"A", {Key::A}, -1, 0},
      {"D and up arrow", {Key::D, Key::UpArrow}, 1, 1},
      {"W and S cancel", {Key::W, Key::S}, 0, 0},
      {"W and up arrow do not add up", {Key::W, Key::UpArrow}, 0, 1},
      {"left arrow", {Key::LeftArrow}, -1, 0},
  };
  for (const auto& c : cases) {
    // A fresh device per case keeps the keys of earlier cases from staying held and adding to this
    // one.
    Device d;
    for (Key k : c.keys) d.input.KeyDown(k);
    d.Frame();
    EXPECT_EQ(d.input.GetAxis("Horizontal"), c.horizontal) << c.name;
    EXPECT_EQ(d.input.GetAxis("Vertical"), c.vertical) << c.name;
  }
}

// The look axes come out at a tenth of the summed motion, with y negated: 10 + 5 = 15 gives 1.5,
// and 4 + 6 = 10 downward gives -1.0.
TEST(Axes, MouseMotionCountsForOneFrameAndUpIsPositive) {
  Device d;
  d.input.MouseMotion(10, 4);
  d.input.MouseMotion(5, 6);  // motions of one frame add up
  d.Frame();
  EXPECT_FLOAT_EQ(d.input.GetAxis("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(d.input.GetAxis("Mouse Y"), -1.0f) << "windows report y down; moving down looks down";
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Mouse X"), 0.0f) << "motion is not repeated in the next frame";
  d.input.MouseMotion(400, 0);
  d.Frame();
  EXPECT_FLOAT_EQ(d.input.GetAxis("Mouse X"), 40.0f) << "look axes are not clamped to one";
}

// A deflection of 0.1 falls in the dead zone and reads as exactly 0. Beyond the zone the value is
// not rescaled: -0.8 comes back as 0.8, with only the sign flipped.
TEST(Axes, ControllerSticksHaveADeadZoneAndUpIsPositive) {
  Device d;
  d.input.ControllerAxisMoved(ControllerAxis::LeftX, 0.1f);
  d.input.ControllerAxisMoved(ControllerAxis::LeftY, -0.8f);  // pushed up
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(d.input.GetAxis("Vertical"), 0.8f);
  // Nothing has centred the stick since its -0.8, so stick and key would sum to 1.8 if the axis
  // were not limited to 1.
  d.input.KeyDown(Key::W);
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Vertical"), 1.0f) << "stick and key together stay within one";
}

// Lock and cursor state change at the call itself; no frame is stepped here.
TEST(PointerLock, LockHidesTheCursorAndUnlockShowsIt) {
  Device d;
  EXPECT_FALSE(d.input.PointerLocked());
  EXPECT_TRUE(d.input.CursorVisible());
  d.input.SetPointerLocked(true);
  EXPECT_TRUE(d.input.PointerLocked());
  EXPECT_FALSE(d.input.CursorVisible());
  d.input.SetPointerLocked(!d.input.PointerLocked());
  EXPECT_FALSE(d.input.PointerLocked());
  EXPECT_TRUE(d.input.CursorVisible());
}

TEST(Pointer, PositionIsMeasuredFromTheBottomLeftForInterfaces) {
  Device d;
  d.input.SetScreenSize(800, 600);
  d.input.MouseMoved(100, 50);
  // Only y is flipped, against the screen height: 600 - 50 = 550. PointerInWindow keeps the
  // coordinates as they were reported, from the top left.
  EXPECT_EQ(d.input.MousePosition(), glm::vec2(100, 550));
  EXPECT_EQ(d.input.PointerInWindow(), glm::vec2(100, 50));
  // A refused size leaves the old one in place, so later flips of y still use 600.
  d.input.SetScreenSize(0, -3);
  EXPECT_EQ(d.input.screenHeight(), 600);
  EXPECT_TRUE(d.rt.log().Contains("refused a screen size"));
}

TEST(Input, FocusLossLetsGoOfEverything) {
  Device d;
  d.input.KeyDown(Key::W);
  d.input.MouseButton(0, true);
  d.input.ControllerAxisMoved(ControllerAxis::LeftX, 1.0f);
  d.Frame();
  // Without this the release check below would prove little, since an up edge needs the button to
  // have been held first.
  ASSERT_TRUE(d.input.GetButton("Fire1"));
  // The releases become visible at the next step like any other event, so components still get
  // their up edges and are not left with a button that silently went dead.
  d.input.ReleaseAll();
  d.Frame();
  EXPECT_TRUE(d.input.GetKeyUp(Key::W));
  EXPECT_TRUE(d.input.GetButtonUp("Fire1"));
  EXPECT_EQ(d.input.GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(d.input.AnyKey());
}

TEST(Input, BadInputIsRefusedWithALogLine) {
  Device d;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  d.input.MouseMotion(3, 0);
  d.input.MouseMotion(nan, 1);
  d.input.ControllerAxisMoved(ControllerAxis::LeftX, inf);
  d.input.Touch(1, nan, 0, TouchPhase::Began);
  // This value names no usable key. It must leave AnyKey false, and it is not among the three
  // non-finite refusals counted below, which are the motion, the stick and the touch.
  d.input.KeyDown(static_cast<Key>(250));
  d.Frame();
  EXPECT_FLOAT_EQ(d.input.GetAxis("Mouse X"), 0.3f) << "the good motion stays, the bad one is dropped";
  EXPECT_EQ(d.input.GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(d.input.Touches().empty());
  EXPECT_FALSE(d.input.AnyKey());
  EXPECT_EQ(d.rt.log().Count("refused a non-finite"), 3);
}

TEST(Input, UnknownNamesReadAsNothingAndAreLoggedOnce) {
  Device d;
  d.Frame();
  EXPECT_EQ(d.input.GetAxis("Mouse Z"), 0.0f);
  // The repeated read is deliberate: components ask every frame, and a misspelt name must not add
  // a log line each time.
  EXPECT_EQ(d.input.GetAxis("Mouse Z"), 0.0f);
  EXPECT_FALSE(d.input.GetButtonDown("Fire9"));
  EXPECT_EQ(d.rt.log().Count("no axis named \"Mouse Z\""), 1);
  EXPECT_EQ(d.rt.log().Count("no button named \"Fire9\""), 1);
}

TEST(Input, TheDefaultMapAnswersEveryNameTheGameReads) {
  Device d;
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Touch X", "Touch Y"}) {
    EXPECT_TRUE(d.input.HasAxis(axis)) << axis;
  }
  for (const char* button : {"Fire1", "Fire2", "Fire3", "Jump", "Submit", "Touch Fire1"}) {
    EXPECT_TRUE(d.input.HasButton(button)) << button;
  }
}

// Pieces typed before one step are joined in order of arrival, and the next step starts again from
// an empty string.
TEST(Input, TypedTextLastsOneFrame) {
  Device d;
  d.input.TextTyped("he");
  d.input.TextTyped("llo");
  d.Frame();
  EXPECT_EQ(d.input.InputString(), "hello");
  d.Frame();
  EXPECT_EQ(d.input.InputString(), "");
}

TEST(KeyNames, NamesAndKeysConvertBothWays) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    // ParseKey returns an optional, and an empty one never equals a key, so a key without a
    // parsable name fails here. Two keys sharing a name would fail as well, since the name can
    // lead back to only one of them.
    EXPECT_EQ(ParseKey(KeyName(k)), k) << KeyName(k);
  }
  EXPECT_EQ(ParseKey("LeftShift"), Key::LeftShift);
  EXPECT_FALSE(ParseKey("leftshift").has_value());
  EXPECT_FALSE(ParseKey("").has_value());
}

}  // namespace
