/*
 * Edits a single line of text for the retained interface and supplies UTF-8 helpers that the
 * immediate-mode text field shares. Typing, Backspace and Escape all change the text through
 * SetText, which refreshes the display before listeners run. Return and Escape end the edit
 * through DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"

namespace eng::ui {

namespace {
// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

size_t CountCharacters(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8) n += IsContinuation(c) ? 0 : 1;
  return n;
}

std::string FirstCharacters(const std::string& utf8, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Cuts only where a new character starts: "aéb" with count 2 stops at byte 3 and gives "aé".
    if (!IsContinuation(utf8[i]) && seen++ == count) return utf8.substr(0, i);
  }
  return utf8;
}

void EraseLastCharacter(std::string& utf8) {
  while (!utf8.empty() && IsContinuation(utf8.back())) utf8.pop_back();
  if (!utf8.empty()) utf8.pop_back();
}

void InputField::SetText(std::string value) {
  if (characterLimit > 0) value = FirstCharacters(value, static_cast<size_t>(characterLimit));
  // Comparing after the cut means typing into a full field raises no event.
  if (value == text_) return;
  text_ = std::move(value);
  ShowText();
  onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (Gui* gui = runtime().GetModule<Gui>()) {
    gui->pointer().Select(&gameObject());
  } else {
    OnSelect();
  }
}

void InputField::DeactivateInputField() {
  Gui* gui = runtime().GetModule<Gui>();
  if (gui && gui->pointer().selected() == &gameObject()) {
    gui->pointer().Select(nullptr);
  } else {
    OnDeselect();
  }
}

void InputField::OnSelect() {
  if (!interactable) return;
  focused_ = true;
  textWhenSelected_ = text_;
}

void InputField::OnDeselect() {
  // Without this check, releasing an unfocused field would run onEndEdit.
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!focused_ || !interactable) return;
  // Line breaks end a single-line edit rather than entering it.
  std::string clean;
  for (char c : utf8) {
    if (c != '\n' && c != '\r') clean += c;
  }
  SetText(text_ + clean);
}

void InputField::OnKeyDown(const std::string& key) {
  if (!focused_) return;
  if (key == "Backspace") {
    std::string shorter = text_;
    EraseLastCharacter(shorter);
    SetText(shorter);
  } else if (key == "Return" || key == "KeypadEnter") {
    DeactivateInputField();
  } else if (key == "Escape") {
    // Restored before the edit ends, so onEndEdit receives the old text.
    SetText(textWhenSelected_);
    DeactivateInputField();
  }
}

void InputField::ShowText() {
  if (Text* shown = textComponent.Get()) shown->text = text_;
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

}  // namespace eng::ui
