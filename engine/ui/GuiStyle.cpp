/*
 * Turns a JSON document into a skin, filling a local one first so that a failed read cannot leave
 * the caller's half changed.
 */
#include "engine/ui/GuiStyle.h"

#include <nlohmann/json.hpp>

namespace eng::ui {

bool ReadGuiSkin(const nlohmann::json& doc, const std::string& file, GuiSkin& out, std::vector<std::string>& errors) {
  BindContext ctx;
  ctx.file = file;
  ctx.field = "skin";
  GuiSkin skin;
  bool ok = FieldCodec<GuiSkin>::Read(skin, doc, ctx);
  errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
  if (ok) out = std::move(skin);
  return ok;
}

}  // namespace eng::ui
