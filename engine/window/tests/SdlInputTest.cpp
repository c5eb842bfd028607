// SDL's device events reach the input module and the interface as the game reads them. The events
// are built by hand, so no display is needed.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "engine/window/SdlInput.h"

using namespace eng;

namespace {

// Pushes SDL events through the bridge into an Input module and a Gui that live in one runtime,
// then steps the runtime and reads both. The order is send, step, read: presses and releases are
// reported for the frame that the step begins. The bridge holds the mouse sensitivity and Input
// holds the pointer lock, and together they decide who receives a mouse event. Everything is
// rebuilt for each test, so no held key carries over.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = &rt.AddModule<Input>(rt);
    gui = &rt.AddModule<ui::Gui>(rt, 800, 600);
    input->SetScreenSize(800, 600);
  }
  // The size matches the one given to Input and Gui in SetUp; finger positions are scaled by it.
  void Send(const SDL_Event& e) { bridge.Handle(e, input, gui, 800, 600); }
  // Fills in the scancode and leaves the key symbol zero, so the mapping is held to the key's
  // physical place rather than to the keyboard layout.
  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }

  Runtime rt;
  Input* input = nullptr;
  ui::Gui* gui = nullptr;
  SdlInput bridge;
};

TEST_F(SdlInputTest, KeysMapToTheGamesKeys) {
  struct Case {
    SDL_Scancode code;
    Key key;
  } cases[] = {{SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_C, Key::C},      {SDL_SCANCODE_0, Key::Alpha0},
               {SDL_SCANCODE_5, Key::Alpha5},       {SDL_SCANCODE_LSHIFT, Key::LeftShift},
               {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_F12, Key::F12},
               {SDL_SCANCODE_TAB, Key::Tab},       {SDL_SCANCODE_SPACE, Key::Space}};
  for (const Case& c : cases) EXPECT_EQ(SdlInput::KeyFor(c.code), c.key) << KeyName(c.key);
  EXPECT_EQ(SdlInput::KeyFor(SDL_SCANCODE_APPLICATION), std::nullopt);
}

TEST_F(SdlInputTest, KeyPressesAndReleasesReachInputAndInterface) {
  Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R));
  rt.Step(0.016f);
  EXPECT_TRUE(input->GetKeyDown(Key::R));
  Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R, true));  // the keyboard's auto-repeat
  rt.Step(0.016f);
  EXPECT_TRUE(input->GetKey(Key::R));
  EXPECT_FALSE(input->GetKeyDown(Key::R)) << "a repeat is not a new press";
  Send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_R));
  rt.Step(0.016f);
  EXPECT_TRUE(input->GetKeyUp(Key::R));

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text field is a fixed array; snprintf keeps within it and ends it with a zero.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "ol\xC3\xA1");
  Send(text);
  rt.Step(0.016f);
  EXPECT_EQ(input->InputString(), "ol\xC3\xA1");
}

TEST_F(SdlInputTest, MouseMotionIsScaledByTheSensitivityAndTouchMiceStayOutOfInput) {
  // Motion is scaled, position is not: (5, -3) * 2 gives a delta of (10, -6), while the pointer
  // stays at (300, 200).
  bridge.SetMouseSensitivity(2.0f);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 300;
  move.motion.y = 200;
  move.motion.xrel = 5;
  move.motion.yrel = -3;
  Send(move);
  rt.Step(0.016f);
  EXPECT_EQ(input->MouseDelta(), glm::vec2(10, -6));
  EXPECT_EQ(gui->PointerPosition(), glm::vec2(300, 200));

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.which = SDL_TOUCH_MOUSEID;  // made up by SDL from a finger
  press.button.x = 10;
  press.button.y = 20;
  Send(press);
  rt.Step(0.016f);
  EXPECT_FALSE(input->GetKey(Key::Mouse0));
  press.button.which = 0;
  // SDL counts left 1, middle 2, right 3, so merely taking one off would give button 2 here
  // instead of 1.
  press.button.button = SDL_BUTTON_RIGHT;
  Send(press);
  rt.Step(0.016f);
  EXPECT_TRUE(input->GetKeyDown(Key::Mouse1)) << "SDL's right button is our button 1";

  bridge.SetMouseSensitivity(-4.0f);
  EXPECT_EQ(bridge.mouseSensitivity(), 1.0f) << "a sensitivity that cannot be meant falls back to 1";
}

// A locked mouse looks around: its press is the game's alone, whatever the hidden pointer lies on.
// A free mouse presses the interface too; a finger's made-up press is the interface's only.
TEST_F(SdlInputTest, ALockedMousePressesOnlyTheGame) {
  struct Case {
    const char* what;
    bool locked;
    // Zero for an ordinary mouse, SDL_TOUCH_MOUSEID for a press SDL derives from a finger.
    Uint32 which;
    bool interfacePressed;
    bool firePressed;
  } cases[] = {
      {"locked mouse", true, 0, false, true},
      {"free mouse", false, 0, true, true},
      {"finger, locked", true, SDL_TOUCH_MOUSEID, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the press, and for free cases too, so that no case depends on the one before it.
    input->SetPointerLocked(c.locked);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.which = c.which;
    press.button.x = 700;
    press.button.y = 300;
    Send(press);
    rt.Step(0.016f);
    EXPECT_EQ(gui->pointer().pressed(), c.interfacePressed);
    EXPECT_EQ(input->GetKey(Key::Mouse0), c.firePressed);
    // The copy keeps button, position and source, so the release matches its press in all but the
    // type.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    // Unlocked first, so that the release arrives from a free pointer even when the press was made
    // under the lock.
    input->SetPointerLocked(false);
    Send(release);
    rt.Step(0.016f);
    EXPECT_FALSE(gui->pointer().pressed()) << "every release reaches the interface";
  }
}

TEST_F(SdlInputTest, FingersAndControllersFeedTheSameNames) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  // 0.25 * 800 = 200 and 0.5 * 600 = 300, the pixels expected below.
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  Send(finger);
  rt.Step(0.016f);
  ASSERT_EQ(input->Touches().size(), 1u);
  EXPECT_EQ(input->Touches()[0].id, 7);
  EXPECT_EQ(input->Touches()[0].position, glm::vec2(200, 300)) << "fractions of the window become pixels";

  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The top of SDL's signed 16-bit axis range, which must read as a full 1.
  stick.caxis.value = 32767;
  Send(stick);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Send(button);
  rt.Step(0.016f);
  EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1.0f);
  EXPECT_TRUE(input->GetKeyDown(Key::PadA));

  SDL_Event blur{};
  blur.type = SDL_WINDOWEVENT;
  blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No button-up event is sent for A, so the release seen below can come from the lost focus
  // alone.
  Send(blur);
  rt.Step(0.016f);
  EXPECT_TRUE(input->GetKeyUp(Key::PadA)) << "leaving the window lets go of everything";
}

}  // namespace
