#pragma once
// The interface module's entry header: both interfaces and the views the window front end draws.
//
// Retained interface: scene objects under a Canvas, laid out by RectTransform, drawn by Image and
// Text, answering the pointer through Button, InputField and any component that implements the
// handlers of PointerEvents.h. Immediate-mode interface: the controls of the Gui module, called from
// OnGUI. Add the module once per device, before scenes load:
//   auto& gui = runtime.AddModule<eng::ui::Gui>(runtime, 1280, 720);
//   eng::ui::RegisterUiTypes();
// The front end reads gui.RetainedDrawList() and then gui.DrawOrder() each frame (both in screen
// pixels, top-left origin) and feeds gui.PointerMove/PointerDown/PointerUp/KeyDown/TypeText.

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiEvent.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerDispatcher.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RetainedView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace eng::ui {

// Registers the interface's component types for scene data (safe to call more than once).
void RegisterUiTypes();

}  // namespace eng::ui
