#pragma once
// The input event an immediate-mode pass is run for (what OnGUI code reads as the current event).

#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace eng::ui {

enum class GuiEventType {
  Repaint,    // the pass that draws; once per frame, after the input passes
  Layout,     // a look-ahead pass before a mouse press or release (no control reacts in it)
  MouseDown,
  MouseUp,
  KeyDown,    // a key (key set) or typed text (text set)
  Used,       // a control took the event; later controls in the pass leave it alone
};

struct GuiEvent {
  GuiEventType type = GuiEventType::Repaint;
  glm::vec2 mousePosition{0.0f};  // screen pixels, top-left origin
  int button = 0;
  std::string key;   // "Return", "Escape", "Tab", "Backspace", "A", ...
  std::string text;  // characters typed (UTF-8)

  bool IsKeyDown(std::string_view k) const { return type == GuiEventType::KeyDown && key == k; }
};

}  // namespace eng::ui
