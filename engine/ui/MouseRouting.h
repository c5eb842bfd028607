#pragma once
// The mouse as a window reports it, handed on to the input module and the interface: what the window
// front end does with every mouse event, and what a test does to click as a player's mouse would.
//
// While the input module holds the pointer for looking (locked), the cursor is hidden and its spot on
// the screen means nothing to the player: a press then belongs to the game alone, and no interface
// element that happens to lie under that hidden spot takes it. Releases always reach the interface,
// so a press it saw before the lock still ends. Presses made up from a finger are where the finger is:
// they go to the interface only, locked or not (a finger on the screen is no fire button).
//
//   eng::ui::RouteMouseButton(input, gui, {x, y}, 0, true, false);  // left button down at (x, y)

#include <glm/vec2.hpp>

namespace eng {
class Input;
}

namespace eng::ui {

class Gui;

// Either module may be missing. `at` is in window pixels from the top-left corner.
void RouteMouseButton(Input* input, Gui* gui, glm::vec2 at, int button, bool down, bool fromTouch);
// An absolute move to `at` with the travel `delta` (already scaled by the player's sensitivity).
void RouteMouseMotion(Input* input, Gui* gui, glm::vec2 at, glm::vec2 delta, bool fromTouch);

}  // namespace eng::ui
