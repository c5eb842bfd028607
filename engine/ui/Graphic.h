#pragma once
// What an interface element draws: the base of pictures and texts. A graphic with raycastTarget set
// is what the pointer hits; a button or a drop slot needs one on its object (or a child) to be found.

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng::ui {

class Graphic : public Behaviour {
 public:
  Color color;
  bool raycastTarget = true;

  static void Describe(auto& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace eng::ui
