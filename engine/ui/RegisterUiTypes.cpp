#include "engine/ui/Ui.h"

namespace eng::ui {

void RegisterUiTypes() {
  RegisterType<Canvas>();
  RegisterType<RectTransform>();
  RegisterType<Image>();
  RegisterType<Text>();
  RegisterType<Button>();
  RegisterType<InputField>();
  RegisterType<RectMask>();
  RegisterType<ScrollRect>();
}

}  // namespace eng::ui
