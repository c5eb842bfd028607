#pragma once
// Draws the interface module's views over the scene: the retained interface first (canvases in
// their order, parents before children), then the immediate-mode controls back to front.
//
// Pictures are drawn stretched to their rectangle (sliced and tiled pictures too, for now), filled
// pictures show their fill; texts show their colour runs at their sizes, boldness and alignment,
// wrapped at word breaks when their style asks.

#include "engine/ui/Gui.h"
#include "engine/window/Font.h"
#include "engine/window/Overlay2D.h"
#include "engine/window/TextPlacement.h"
#include "engine/window/TextureCache.h"

namespace eng {

class UiPainter {
 public:
  void Draw(const ui::Gui& gui, Overlay2D& overlay, const TextFonts& fonts, TextureCache& textures);

 private:
  void Picture(const ui::UiDrawItem& item, Overlay2D& overlay, TextureCache& textures);
  void Command(const ui::GuiCommand& c, Overlay2D& overlay, const TextFonts& fonts, TextureCache& textures);
  void Runs(const std::vector<ui::TextRun>& runs, const ui::Rect& r, ui::TextAnchor anchor, int size, bool wrap,
            const Color& tint, Overlay2D& overlay, const TextFonts& fonts);
};

}  // namespace eng
