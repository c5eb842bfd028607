#pragma once
// The background behind a grid: a copy of a template made once under the grid's content area, as
// tall as the template plus the content, behind everything else there.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"

namespace game {

class FundoInventario : public eng::Behaviour {
 public:
  VK_COMPONENT(FundoInventario)
  eng::Template Fundo;
  eng::Ref<eng::GameObject> Instancia;
  float ScaleX = 1.0f, ScaleY = 1.0f, ScaleZ = 1.0f;
  float ValorDiv = 0.0f;
  eng::Ref<eng::ui::RectTransform> Content;

  void Update() override;

  static void Describe(auto& t) {
    t.Field("Fundo", &FundoInventario::Fundo);
    t.Field("ScaleX", &FundoInventario::ScaleX);
    t.Field("ScaleY", &FundoInventario::ScaleY);
    t.Field("ScaleZ", &FundoInventario::ScaleZ);
    t.Field("Content", &FundoInventario::Content);
  }
};

}  // namespace game
