#pragma once
// Small helpers the shop screens use on their interface objects; each does nothing for an object
// that is missing or lacks the element.
#include <string>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game::shop {

void SetText(const eng::Ref<eng::GameObject>& obj, const std::string& text);
std::string GetText(const eng::Ref<eng::GameObject>& obj);
void Show(const eng::Ref<eng::GameObject>& obj, bool shown);
void SetFill(const eng::Ref<eng::GameObject>& obj, float amount);
void SetIcon(const eng::Ref<eng::GameObject>& obj, const eng::Sprite& icon);
// A bar's share: 0 for a maximum of 0 (or less).
float Share(float value, float max);

}  // namespace game::shop
