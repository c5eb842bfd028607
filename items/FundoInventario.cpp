/*
 * Makes one background copy once template and content are both set: Update checks each frame until
 * then, and Instancia keeps it from making another.
 */
#include "items/FundoInventario.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

void FundoInventario::Update() {
  if (Instancia || !Fundo || !Content) return;
  eng::GameObject* copy = runtime().Instantiate(Fundo, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &Content->transform());
  if (!copy) return;
  Instancia = eng::Ref<eng::GameObject>(copy);
  copy->transform().SetLocalScale(glm::vec3(1.0f));
  const float contentHeight = Content->Height();
  // A content height of 202 gives ValorDiv 2 and an anchored y of 2 * -50.5 - 1 = -102.
  ValorDiv = contentHeight / 101.0f;
  if (auto* rect = copy->GetComponent<eng::ui::RectTransform>()) {
    rect->anchoredPosition = {3.0517581e-4f, ValorDiv * -50.5f - 1.0f};
    rect->SetHeight(rect->Height() + contentHeight);
  }
  copy->transform().SetSiblingIndex(0);
}

}  // namespace game
