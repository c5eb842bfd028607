#pragma once
// Looks of immediate-mode controls: a style per kind of control, gathered in a skin.
//
// Skins are scene data: inline as a record ({"label": {"fontSize": 17, "alignment": "LowerLeft"}}), or
// a file under data/ named by a GuiSkinAsset ("skins/menu.json") that the Gui module loads once and
// shares, so a change one component makes to a loaded skin is seen by every user of that skin.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/FieldCodec.h"

namespace eng::ui {

// Where text sits inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct GuiStyle {
  int fontSize = 0;  // pixels; 0 leaves the size to the front end
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor;
  FontStyle fontStyle = FontStyle::Normal;
  Sprite background;  // drawn behind the control when set
  bool wordWrap = false;
  bool richText = true;

  static void Describe(auto& t) {
    t.Field("fontSize", &GuiStyle::fontSize);
    t.Field("alignment", &GuiStyle::alignment);
    t.Field("textColor", &GuiStyle::textColor);
    t.Field("fontStyle", &GuiStyle::fontStyle);
    t.Field("background", &GuiStyle::background);
    t.Field("wordWrap", &GuiStyle::wordWrap);
    t.Field("richText", &GuiStyle::richText);
  }
  bool operator==(const GuiStyle&) const = default;
};

struct GuiSkin {
  std::string name;
  FontAsset font;
  GuiStyle label = Style(TextAnchor::UpperLeft);
  GuiStyle button = Style(TextAnchor::MiddleCenter);
  GuiStyle box = Style(TextAnchor::UpperCenter);
  GuiStyle textField = Style(TextAnchor::MiddleLeft);

  static void Describe(auto& t) {
    t.Field("name", &GuiSkin::name);
    t.Field("font", &GuiSkin::font);
    t.Field("label", &GuiSkin::label);
    t.Field("button", &GuiSkin::button);
    t.Field("box", &GuiSkin::box);
    t.Field("textField", &GuiSkin::textField);
  }

 private:
  static GuiStyle Style(TextAnchor a) {
    GuiStyle s;
    s.alignment = a;
    return s;
  }
};

struct GuiSkinKind {};
using GuiSkinAsset = Asset<GuiSkinKind>;

// Reads a skin document; on failure `errors` names each bad field and `out` is untouched.
bool ReadGuiSkin(const nlohmann::json& doc, const std::string& file, GuiSkin& out, std::vector<std::string>& errors);

}  // namespace eng::ui

VK_ENUM_NAMES(eng::ui::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
VK_ENUM_NAMES(eng::ui::FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic")
