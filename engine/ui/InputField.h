#pragma once
// A single-line text entry. Pressing on it selects it; while selected it takes typed text (Backspace
// deletes the last character, Return ends the edit, Escape restores the text it had when selected).
// Each change of the text runs onValueChanged with the new text; ending the edit (Return, Escape or
// selecting something else) runs onEndEdit. It shows its text through textComponent and shows
// placeholder only while the text is empty. Like a button, it needs a raycast-target graphic.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace eng::ui {

class InputField final : public Behaviour, public SelectHandler, public KeyboardHandler {
 public:
  VK_COMPONENT(InputField)
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // characters (not bytes); 0 is no limit
  bool interactable = true;
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  // Sets the text (cut to characterLimit) and runs onValueChanged when it changed.
  void SetText(std::string value);
  bool isFocused() const { return focused_; }
  // Selects or releases the field as a press on it, or elsewhere, would.
  void ActivateInputField();
  void DeactivateInputField();

  static void Describe(auto& t) {
    t.Field("text", &InputField::text_);
    t.Field("textComponent", &InputField::textComponent);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("interactable", &InputField::interactable);
    t.Field("onValueChanged", &InputField::onValueChanged);
    t.Field("onEndEdit", &InputField::onEndEdit);
  }

 private:
  void Awake() override { ShowText(); }
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(const std::string& utf8) override;
  void OnKeyDown(const std::string& key) override;
  void ShowText();

  std::string text_;
  std::string textWhenSelected_;
  bool focused_ = false;
};

// UTF-8 helpers for text entry.
size_t CountCharacters(const std::string& utf8);
std::string FirstCharacters(const std::string& utf8, size_t count);
void EraseLastCharacter(std::string& utf8);

}  // namespace eng::ui
