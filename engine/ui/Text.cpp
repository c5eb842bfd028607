/*
 * Turns the element's string into styled runs or plain text, parsing mark-up only with richText
 * set.
 */
#include "engine/ui/Text.h"

namespace eng::ui {

std::vector<TextRun> Text::Runs() const {
  if (richText) return ParseRichText(text, color);
  if (text.empty()) return {};
  return {TextRun{text, color}};
}

std::string Text::PlainText() const { return richText ? StripRichText(text) : text; }

}  // namespace eng::ui
