/*
 * Drives the interface frame by frame. Input calls only queue events; BeginFrame takes the queued
 * batch and feeds it to pointer_, then RunGuiPasses replays the same batch through the
 * immediate-mode code, so the two must run in that order. A press or release takes a Layout pass
 * to pick a control and a Deliver pass to act on it. A final Repaint pass records drawList_, which
 * FindControl, PressButton and TypeInto search, so they work from the last recorded picture.
 */
#include "engine/ui/Gui.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneBuilder.h"

namespace eng::ui {

namespace {
constexpr int kMaxScreenSide = 16384;
}

Gui::Gui(Runtime& rt, int width, int height)
    : rt_(rt), width_(kDefaultWidth), height_(kDefaultHeight), pointer_(rt) {
  SetScreenSize(width, height);
  // SetScreenSize returns early when it refuses a size, so this call is what gives pointer_ the
  // default size in that case.
  pointer_.SetScreen({static_cast<float>(width_), static_cast<float>(height_)});
}

Gui::~Gui() = default;

bool Gui::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxScreenSide || height > kMaxScreenSide) {
    rt_.log().Error("screen size " + std::to_string(width) + " x " + std::to_string(height) +
                    " refused; keeping " + std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }
  width_ = width;
  height_ = height;
  pointer_.SetScreen({static_cast<float>(width_), static_cast<float>(height_)});
  return true;
}

// ---- input ----------------------------------------------------------------------------------------

void Gui::QueueEvent(GuiEvent e) {
  if (!std::isfinite(e.mousePosition.x) || !std::isfinite(e.mousePosition.y)) {
    rt_.log().Warning("pointer event at a point that is not a number refused");
    return;
  }
  queued_.push_back(std::move(e));
}

void Gui::PointerMove(glm::vec2 point) {
  GuiEvent e;
  e.type = GuiEventType::Layout;  // a move only places the pointer; immediate mode runs no pass for it
  e.mousePosition = point;
  QueueEvent(std::move(e));
}

void Gui::PointerDown(glm::vec2 point, int button) {
  GuiEvent e;
  e.type = GuiEventType::MouseDown;
  e.mousePosition = point;
  e.button = button;
  QueueEvent(std::move(e));
}

void Gui::PointerUp(glm::vec2 point, int button) {
  GuiEvent e;
  e.type = GuiEventType::MouseUp;
  e.mousePosition = point;
  e.button = button;
  QueueEvent(std::move(e));
}

void Gui::KeyDown(std::string key) {
  GuiEvent e;
  e.type = GuiEventType::KeyDown;
  e.key = std::move(key);
  QueueEvent(std::move(e));
}

void Gui::TypeText(std::string utf8) {
  if (utf8.empty()) return;
  GuiEvent e;
  e.type = GuiEventType::KeyDown;
  // The whole string travels in one KeyDown event with key left empty; BeginFrame tells typed text
  // from key presses by which of the two is filled.
  e.text = std::move(utf8);
  QueueEvent(std::move(e));
}

void Gui::ClickAt(glm::vec2 point) {
  PointerMove(point);
  PointerDown(point);
  PointerUp(point);
}

void Gui::DragFromTo(glm::vec2 from, glm::vec2 to, int steps) {
  steps = std::max(1, steps);
  PointerMove(from);
  PointerDown(from);
  // The last step lands exactly on the target before the release: from x 0 to 100 in 4 steps, the
  // moves go to 25, 50, 75 and 100.
  for (int i = 1; i <= steps; ++i) PointerMove(from + (to - from) * (static_cast<float>(i) / steps));
  PointerUp(to);
}

// ---- test helpers -----------------------------------------------------------------------------------

const GuiCommand* Gui::FindControl(std::string_view textOrName) const {
  // Searching backwards makes the control recorded last win when several match. The result points
  // into drawList_, which RunGuiPasses replaces, so it must not be kept across frames.
  for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
    if (it->name == textOrName || it->text == textOrName || StripRichText(it->text) == textOrName) return &*it;
  }
  return nullptr;
}

bool Gui::PressButton(std::string_view textOrName) {
  const GuiCommand* best = nullptr;
  for (const GuiCommand& c : drawList_) {
    if (c.kind != GuiControl::Button) continue;
    if (c.name != textOrName && c.text != textOrName && StripRichText(c.text) != textOrName) continue;
    Rect visible = c.rect.Intersect(c.clip);
    if (visible.width <= 0 || visible.height <= 0) continue;
    if (!best || c.depth <= best->depth) best = &c;  // nearest, and later on a tie
  }
  if (!best) return false;
  // Aims at the middle of the visible part, since the full rectangle's centre may be clipped away:
  // a button spanning x 0 to 100 and clipped at 40 is clicked at 20. Returning true means the
  // click was queued, not that it has been handled.
  ClickAt(best->rect.Intersect(best->clip).center());
  return true;
}

bool Gui::TypeInto(std::string_view controlName, std::string_view text) {
  const GuiCommand* field = nullptr;
  // Without a break, the last text field of that name wins. Only the name is compared here, unlike
  // in PressButton.
  for (const GuiCommand& c : drawList_) {
    if (c.kind == GuiControl::TextField && c.name == controlName) field = &c;
  }
  if (!field) return false;
  FocusControl(std::string(controlName));
  TypeText(std::string(text));
  return true;
}

// ---- views ------------------------------------------------------------------------------------------

std::vector<GuiCommand> Gui::DrawOrder() const {
  std::vector<GuiCommand> out = drawList_;
  // Larger depth is farther away and drawn first. The stable sort keeps recording order on equal
  // depth, so the later control ends up on top, matching the tie rule in PressButton.
  std::stable_sort(out.begin(), out.end(), [](const GuiCommand& a, const GuiCommand& b) { return a.depth > b.depth; });
  return out;
}

std::vector<UiDrawItem> Gui::RetainedDrawList() const {
  RetainedView view;
  // The view is built anew on each call, so it reflects the scene at this moment rather than the
  // last recorded frame.
  view.Build(rt_, {static_cast<float>(width_), static_cast<float>(height_)});
  return view.Items();
}

// ---- skins ------------------------------------------------------------------------------------------

GuiSkin* Gui::LoadSkin(const GuiSkinAsset& skin) {
  if (skin.empty()) return nullptr;
  auto it = skins_.find(skin.path);
  // A null entry counts as found: a skin that failed once returns null from here without touching
  // the disk again.
  if (it != skins_.end()) return it->second.get();
  std::unique_ptr<GuiSkin> loaded;
  nlohmann::json doc;
  std::string error;
  std::vector<std::string> errors;
  GuiSkin value;
  // The check is on the text alone, so a harmless name with two dots in a row, such as a..b.json,
  // is refused as well.
  if (skin.path.find("..") != std::string::npos || skin.path.front() == '/') {
    rt_.log().Error("skin \"" + skin.path + "\" must stay inside the data folder");
  } else if (!SceneBuilder::ReadJsonFile(rt_.dataDir() + "/" + skin.path, doc, error)) {
    rt_.log().Error("skin: " + error);
  } else if (!ReadGuiSkin(doc, skin.path, value, errors)) {
    for (auto& e : errors) rt_.log().Error("skin: " + e);
  } else {
    loaded = std::make_unique<GuiSkin>(std::move(value));
  }
  // The raw pointer is taken before the move empties loaded. The map owns the skin, so callers
  // must not delete it.
  GuiSkin* result = loaded.get();
  skins_[skin.path] = std::move(loaded);  // a bad file is remembered too, so it logs once
  return result;
}

void Gui::SetSkin(const GuiSkinAsset& skin) { SetSkin(LoadSkin(skin)); }

// ---- passes -----------------------------------------------------------------------------------------

void Gui::BeginFrame() {
  // The batch is taken out before dispatch, so an event queued by a handler during the loop goes
  // into queued_ and waits for the next frame.
  frameEvents_ = std::move(queued_);
  queued_.clear();
  for (const GuiEvent& e : frameEvents_) {
    switch (e.type) {
      case GuiEventType::Layout: pointer_.Move(e.mousePosition); break;
      case GuiEventType::MouseDown: pointer_.Down(e.mousePosition, e.button); break;
      case GuiEventType::MouseUp: pointer_.Up(e.mousePosition, e.button); break;
      case GuiEventType::KeyDown:
        if (!e.text.empty()) pointer_.TextInput(e.text);
        if (!e.key.empty()) pointer_.KeyDown(e.key);
        break;
      default: break;
    }
  }
}

void Gui::RunGuiPasses() {
  for (const GuiEvent& e : frameEvents_) {
    // Key events are queued without a position, so they must not overwrite the pointer's last
    // known place.
    if (e.type == GuiEventType::Layout || e.type == GuiEventType::MouseDown || e.type == GuiEventType::MouseUp) {
      pointerPosition_ = e.mousePosition;
    }
    if (e.type == GuiEventType::MouseDown || e.type == GuiEventType::MouseUp) {
      GuiEvent look = e;
      look.type = GuiEventType::Layout;
      RunPass(PassKind::Layout, look);
      // best_ has to be read before the Deliver pass, because StartPass resets it. The index
      // carries over from one pass to the other, so interface code must issue the same controls in
      // the same order in both.
      deliverTo_ = best_ ? best_->index : -1;
      if (e.type == GuiEventType::MouseDown && (!best_ || best_->kind != GuiControl::TextField)) focus_.clear();
      RunPass(PassKind::Deliver, e);
      // Cleared only after the pass, so the code handling the release can still read which control
      // was hot.
      if (e.type == GuiEventType::MouseUp) hot_ = -1;
      deliverTo_ = -1;
    } else if (e.type == GuiEventType::KeyDown) {
      RunPass(PassKind::Deliver, e);
    }
  }
  frameEvents_.clear();
  // The Repaint pass only records the picture; a device that draws none keeps an empty one.
  if (!rt_.options().drawsPicture) {
    drawList_.clear();
    return;
  }
  // Repaint runs after the whole batch, so the recorded picture shows the effect of this frame's
  // input.
  GuiEvent repaint;
  repaint.type = GuiEventType::Repaint;
  repaint.mousePosition = pointerPosition_;
  RunPass(PassKind::Repaint, repaint);
  drawList_ = std::move(recording_);
  recording_.clear();
}

// Resets what belongs to a single pass, so colour, skin, depth or open groups left by one pass
// cannot leak into the next. focus_, hot_ and deliverTo_ are left alone because they must survive
// between passes.
void Gui::StartPass(PassKind kind, const GuiEvent& e) {
  pass_ = kind;
  event_ = e;
  controlIndex_ = 0;
  depth_ = 0;
  color_ = Color{};
  skin_ = &defaultSkin_;
  groups_.clear();
  nextName_.clear();
  best_.reset();
}

void Gui::RunPass(PassKind kind, const GuiEvent& e) {
  StartPass(kind, e);
  rt_.RunGuiPass();
  // Warns once per Gui, as the same unclosed group would otherwise be logged on every pass.
  if (!groups_.empty() && !warnedGroups_) {
    warnedGroups_ = true;
    rt_.log().Warning("an interface pass ended with " + std::to_string(groups_.size()) + " group(s) still open");
  }
  groups_.clear();
}

}  // namespace eng::ui
