#pragma once
// Rich-text mark-up in interface texts, split into runs the front end draws one after another.
//
// Tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color='#FF9900'>, <color="red">, <color=yellow> (HTML
// colour names), <b>, <i> and <size=N>, each closed by its </tag>; tags nest. A tag that is not one of
// these, or a closing tag with nothing open, stays in the text as typed (a player may type "<3"). A
// tag left open runs to the end of the text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng::ui {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;  // font size in pixels; 0 means the element's own size
  bool operator==(const TextRun&) const = default;
};

// Runs of `text`, starting from the element's colour; adjacent runs of one style are merged.
std::vector<TextRun> ParseRichText(std::string_view text, const Color& base);
// The text without its mark-up (what a player reads).
std::string StripRichText(std::string_view text);
// A colour as the mark-up writes it: "#RRGGBB", "#RRGGBBAA" or an HTML colour name, quoted or not.
bool ParseMarkupColor(std::string_view value, Color& out);

}  // namespace eng::ui
