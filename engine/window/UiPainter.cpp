/*
 * Turns the interface's draw lists into rectangles, fans and text on the 2D overlay. Draw walks
 * the retained items first and the immediate-mode commands second, so the commands land on top.
 * Both kinds send their text through Runs, which has PlaceText split and position it, and both get
 * their pictures from the texture cache. The painter keeps no state of its own; the clip it sets
 * on the overlay is cleared before Draw returns.
 */
#include "engine/window/UiPainter.h"

#include <algorithm>

#include "engine/window/ImageFill.h"

namespace eng {

namespace {

// Multiplies channel by channel, alpha included: kBoxFace's alpha of 0.7 under a tint with alpha
// 0.5 gives 0.35. A white tint changes nothing.
Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

glm::vec2 Min(const ui::Rect& r) { return {r.x, r.y}; }
glm::vec2 Max(const ui::Rect& r) { return {r.xMax(), r.yMax()}; }

// Plain looks for controls without a background picture of their own.
const Color kButtonFace{0.22f, 0.22f, 0.25f, 0.85f};
const Color kBoxFace{0.1f, 0.1f, 0.12f, 0.7f};
const Color kFieldFace{0.05f, 0.05f, 0.06f, 0.85f};

}  // namespace

void UiPainter::Draw(const ui::Gui& gui, Overlay2D& overlay, const TextFonts& fonts, TextureCache& textures) {
  for (const ui::UiDrawItem& item : gui.RetainedDrawList()) {
    if (!item.rect.IsFinite()) continue;
    if (item.kind == ui::UiDrawKind::Image) {
      Picture(item, overlay, textures);
    } else {
      if (item.fontStyle == ui::FontStyle::Bold || item.fontStyle == ui::FontStyle::BoldAndItalic) {
        // The item is const, so boldness is set on a copy of its runs. Retained text is never
        // wrapped here and gets a white tint, which keeps the runs' own colours.
        std::vector<ui::TextRun> bold = item.runs;
        for (ui::TextRun& run : bold) run.bold = true;
        Runs(bold, item.rect, item.alignment, item.fontSize, false, Color{1, 1, 1, 1}, overlay, fonts);
      } else {
        Runs(item.runs, item.rect, item.alignment, item.fontSize, false, Color{1, 1, 1, 1}, overlay, fonts);
      }
    }
  }
  for (const ui::GuiCommand& c : gui.DrawOrder()) {
    if (!c.rect.IsFinite() || !c.clip.IsFinite()) continue;
    overlay.SetClip(Min(c.clip), Max(c.clip));
    Command(c, overlay, fonts, textures);
  }
  // The overlay is drawn on again after the interface, and a clip left over from the last command
  // would cut that drawing off.
  overlay.ClearClip();
}

void UiPainter::Picture(const ui::UiDrawItem& item, Overlay2D& overlay, TextureCache& textures) {
  GLuint texture = textures.Get(item.sprite.path);
  if (item.imageType != ui::ImageType::Filled) {
    overlay.Rect(Min(item.rect), Max(item.rect), item.color, texture);
    return;
  }
  std::vector<glm::vec2> fan = ImageFillFan(item.fillMethod, item.fillOrigin, item.fillClockwise, item.fillAmount);
  if (fan.empty()) return;
  // The unit square has v up; the screen has y down.
  std::vector<glm::vec2> points;
  points.reserve(fan.size());
  for (const glm::vec2& uv : fan) {
    // For a rectangle at (10, 20) sized 100 x 50, uv (0.25, 1) lands at (35, 20) on the top edge
    // and v = 0 at y = 70 on the bottom. The untouched uv values serve as texture coordinates.
    points.push_back({item.rect.x + uv.x * item.rect.width, item.rect.yMax() - uv.y * item.rect.height});
  }
  overlay.Fan(points, fan, item.color, texture);
}

void UiPainter::Command(const ui::GuiCommand& c, Overlay2D& overlay, const TextFonts& fonts, TextureCache& textures) {
  using ui::GuiControl;
  // 0 stands for no background. A background file that fails to load still yields the white
  // texture, so the control shows its tint and not the plain face colour.
  GLuint background = c.style.background.empty() ? 0 : textures.Get(c.style.background.path);
  auto face = [&](const Color& plain) {
    if (background) {
      overlay.Rect(Min(c.rect), Max(c.rect), c.tint, background);
    } else {
      overlay.Rect(Min(c.rect), Max(c.rect), Times(plain, c.tint));
    }
  };
  switch (c.kind) {
    case GuiControl::Label:
      break;
    case GuiControl::Button:
      // A button with an image needs no face, since the image drawn below covers the same
      // rectangle.
      if (c.image.empty()) face(kButtonFace);
      break;
    case GuiControl::Box:
      face(kBoxFace);
      break;
    case GuiControl::TextField:
      face(kFieldFace);
      break;
    case GuiControl::Picture:
      break;
  }
  if (!c.image.empty()) overlay.Rect(Min(c.rect), Max(c.rect), c.tint, textures.Get(c.image.path));
  // Text sits a few pixels in from the edges of framed controls.
  ui::Rect inner = c.rect;
  if (c.kind != GuiControl::Label) inner = {c.rect.x + 4, c.rect.y + 2, c.rect.width - 8, c.rect.height - 4};
  std::vector<ui::TextRun> runs = c.runs;
  if (c.style.fontStyle == ui::FontStyle::Bold || c.style.fontStyle == ui::FontStyle::BoldAndItalic) {
    for (ui::TextRun& run : runs) run.bold = true;
  }
  Runs(runs, inner, c.style.alignment, c.style.fontSize, c.style.wordWrap, c.tint, overlay, fonts);
  if (c.kind == GuiControl::TextField && c.focused) {
    // The caret after the text.
    float width = fonts.regular->Measure(ui::StripRichText(c.text), c.style.fontSize > 0 ? c.style.fontSize : kDefaultFontSize).x;
    // Stops the caret at the right edge when the text is too long: with inner.x = 4 and a width of
    // 92, text 40 wide puts it at 45, text 200 wide at 95.
    float x = std::min(inner.x + width + 1, inner.xMax() - 1);
    overlay.Rect({x, inner.y + 2}, {x + 1.5f, inner.yMax() - 2}, Times(c.style.textColor, c.tint));
  }
}

void UiPainter::Runs(const std::vector<ui::TextRun>& runs, const ui::Rect& r, ui::TextAnchor anchor, int size,
                     bool wrap, const Color& tint, Overlay2D& overlay, const TextFonts& fonts) {
  // An empty text field still gets its caret, because Command draws that after this call.
  if (runs.empty()) return;
  for (const PlacedText& piece : PlaceText(fonts, runs, r, anchor, size, wrap)) {
    overlay.Text(fonts.For(piece.bold), piece.text, piece.size, piece.origin, Times(piece.color, tint));
  }
}

}  // namespace eng
