#pragma once
// A text element. With richText set its text may carry colour mark-up (see RichText.h), drawn as
// runs; otherwise the text is drawn as typed, in one run of the element's colour.

#include <string>
#include <vector>

#include "engine/ui/GuiStyle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace eng::ui {

class Text final : public Graphic {
 public:
  VK_COMPONENT(Text)
  std::string text;
  FontAsset font;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool richText = true;

  std::vector<TextRun> Runs() const;
  // What the player reads: the text without its mark-up.
  std::string PlainText() const;

  static void Describe(auto& t) {
    Graphic::Describe(t);
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("richText", &Text::richText);
  }
};

}  // namespace eng::ui
