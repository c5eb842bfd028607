// The immediate-mode controls of the Gui module.
#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "engine/ui/InputField.h"

namespace eng::ui {

Rect Gui::ScreenRect() const { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }

// Every control call takes an index, in every pass and whether or not it is interactive. The index
// a Layout pass finds is used again in the Deliver pass, so OnGUI code must make the same calls in
// the same order in both. A control at (10, 10) inside a group at (100, 50) gets the screen
// position (110, 60).
int Gui::NextControl(GuiControl kind, const Rect& r, Rect& screen, Rect& clip, bool interactive) {
  const int index = controlIndex_++;
  glm::vec2 offset = groups_.empty() ? glm::vec2(0.0f) : groups_.back().offset;
  screen = r.Offset(offset);
  clip = groups_.empty() ? ScreenRect() : groups_.back().clip;
  // Testing against the clipped rectangle keeps the part of a control that its group hides from
  // taking the pointer.
  if (pass_ == PassKind::Layout && interactive && screen.IsFinite() &&
      screen.Intersect(clip).Contains(event_.mousePosition)) {
    // Nearest depth wins; on a tie the later control, drawn over the earlier one.
    if (!best_ || depth_ <= best_->depth) best_ = Candidate{index, depth_, kind};
  }
  return index;
}

// Controls call this in every pass; only a Repaint pass adds to the recording, so input passes
// leave the draw list alone.
void Gui::Record(GuiControl kind, const Rect& screen, const Rect& clip, std::string_view text, const Sprite& image,
                 const GuiStyle& style, const std::string& name, bool focused) {
  if (pass_ != PassKind::Repaint) return;
  if (!screen.IsFinite()) {
    rt_.log().Warning("interface control \"" + std::string(text) + "\" at a rectangle that is not a number; not drawn");
    return;
  }
  GuiCommand c;
  c.kind = kind;
  c.rect = screen;
  c.clip = clip;
  c.text = std::string(text);
  // With richText off, mark-up stays visible as one run in the style's colour. Empty text leaves
  // no runs.
  if (!c.text.empty()) c.runs = style.richText ? ParseRichText(c.text, style.textColor) : std::vector<TextRun>{{c.text, style.textColor}};
  c.image = image.empty() ? style.background : image;
  c.style = style;
  c.font = skin_->font;
  c.tint = color_;
  c.depth = depth_;
  c.name = name;
  c.focused = focused;
  // Depth plays no part here, so two overlapping controls can both be marked hovered.
  c.hovered = screen.Intersect(clip).Contains(event_.mousePosition);
  recording_.push_back(std::move(c));
}

// A click needs a press and a release on the same index. A press on control 3 sets hot_ to 3; a
// release on 3 returns true, while a release on button 5 returns false and still clears hot_.
bool Gui::ButtonControl(const Rect& r, std::string_view text, const Sprite& image, const GuiStyle& style) {
  // The pending name is taken in every pass, or it would stick to the next control.
  std::string name = std::exchange(nextName_, {});
  Rect screen, clip;
  const int index = NextControl(GuiControl::Button, r, screen, clip, true);
  Record(GuiControl::Button, screen, clip, text, image, style, name, false);
  if (pass_ != PassKind::Deliver || index != deliverTo_) return false;
  if (event_.type == GuiEventType::MouseDown) {
    hot_ = index;
    UseEvent();
  } else if (event_.type == GuiEventType::MouseUp) {
    bool clicked = hot_ == index;
    hot_ = -1;
    UseEvent();
    return clicked;
  }
  return false;
}

bool Gui::Button(const Rect& r, std::string_view text) { return ButtonControl(r, text, {}, skin_->button); }
bool Gui::Button(const Rect& r, std::string_view text, const GuiStyle& style) { return ButtonControl(r, text, {}, style); }
bool Gui::Button(const Rect& r, const Sprite& image) { return ButtonControl(r, {}, image, skin_->button); }

void Gui::Label(const Rect& r, std::string_view text) { Label(r, text, skin_->label); }

void Gui::Label(const Rect& r, std::string_view text, const GuiStyle& style) {
  std::string name = std::exchange(nextName_, {});
  Rect screen, clip;
  NextControl(GuiControl::Label, r, screen, clip, false);
  Record(GuiControl::Label, screen, clip, text, {}, style, name, false);
}

void Gui::Box(const Rect& r, std::string_view text) {
  std::string name = std::exchange(nextName_, {});
  Rect screen, clip;
  NextControl(GuiControl::Box, r, screen, clip, false);
  Record(GuiControl::Box, screen, clip, text, {}, skin_->box, name, false);
}

void Gui::DrawTexture(const Rect& r, const Sprite& image) {
  std::string name = std::exchange(nextName_, {});
  Rect screen, clip;
  NextControl(GuiControl::Picture, r, screen, clip, false);
  // The return comes after NextControl so that a missing picture still uses up an index and later
  // controls keep theirs.
  if (image.empty()) return;  // nothing to draw, as with a missing picture
  GuiStyle plain;
  Record(GuiControl::Picture, screen, clip, {}, image, plain, name, false);
}

std::string Gui::TextField(const Rect& r, const std::string& text, int maxLength) {
  return TextField(r, text, maxLength, skin_->textField);
}

std::string Gui::TextField(const Rect& r, const std::string& text, int maxLength, const GuiStyle& style) {
  std::string name = std::exchange(nextName_, {});
  Rect screen, clip;
  const int index = NextControl(GuiControl::TextField, r, screen, clip, true);
  // An unnamed fifth control gets the id "#4", so its focus follows its place in the call order; a
  // named field keeps focus when that order changes.
  const std::string id = name.empty() ? "#" + std::to_string(index) : name;
  std::string result = text;
  if (pass_ == PassKind::Deliver && index == deliverTo_ && event_.type == GuiEventType::MouseDown) {
    focus_ = id;
    UseEvent();
  }
  // Read after the press above, so a field reports focus in the same pass that gives it.
  const bool focused = focus_ == id;
  // Return and Escape are left for the code around the field (a chat line sends on Return).
  if (pass_ == PassKind::Deliver && focused && event_.type == GuiEventType::KeyDown) {
    if (!event_.text.empty()) {
      std::string typed;
      for (char c : event_.text) {
        if (c != '\n' && c != '\r') typed += c;
      }
      result += typed;
      // The limit is applied only when text is typed: with maxLength 5, "hell" plus "oab" becomes
      // "hello", but an overlong text passed in is returned uncut until then.
      if (maxLength >= 0) result = FirstCharacters(result, static_cast<size_t>(maxLength));
      UseEvent();
    } else if (event_.key == "Backspace") {
      EraseLastCharacter(result);
      UseEvent();
    }
  }
  Record(GuiControl::TextField, screen, clip, result, {}, style, name, focused);
  return result;
}

std::string Gui::NameOfFocusedControl() const { return !focus_.empty() && focus_[0] == '#' ? "" : focus_; }

// Nested groups add their offsets and can only shrink the clip. Inside a group at (100, 50) sized
// 200 by 200, a group at (150, 10) sized 100 by 100 starts at (250, 60) and shows only its left 50
// pixels.
void Gui::BeginGroup(const Rect& r) {
  glm::vec2 offset = groups_.empty() ? glm::vec2(0.0f) : groups_.back().offset;
  Rect clip = groups_.empty() ? ScreenRect() : groups_.back().clip;
  Rect screen = r.Offset(offset);
  groups_.push_back({screen.position(), screen.IsFinite() ? clip.Intersect(screen) : Rect{}});
}

void Gui::EndGroup() {
  if (groups_.empty()) {
    // OnGUI code runs several times a frame, so the flag keeps one unmatched call from repeating
    // the warning in each pass.
    if (!warnedGroups_) {
      warnedGroups_ = true;
      rt_.log().Warning("EndGroup without a BeginGroup");
    }
    return;
  }
  groups_.pop_back();
}

}  // namespace eng::ui
