#pragma once
// The interface module of a device: screen size, pointer and keyboard input for both interfaces,
// the immediate-mode controls that OnGUI code calls, and the views the window front end draws.
//
//   auto* gui = runtime().GetModule<eng::ui::Gui>();
//   void OnGUI() override {
//     if (gui->Button({gui->ScreenWidth() / 2.0f - 130, gui->ScreenHeight() / 2.0f - 80, 260, 50}, "Resume")) ...
//     gui->SetNextControlName("Chattext");
//     chat = gui->TextField({10, 210, 200, 20}, chat);
//     gui->FocusControl("Chattext");
//     if (gui->CurrentEvent().IsKeyDown("Return")) ...
//   }
//
// Input (from the window, or from tests) is queued and taken at the start of the next frame: the
// retained interface's pointer events are delivered then, and the same events feed the frame's
// immediate-mode passes, which run after LateUpdate: one pass per queued press, release, key or
// typed text (a press or release first runs a Layout pass to find the topmost control under the
// pointer, by drawing depth and then drawing order), then one Repaint pass that records what is drawn.
//
// Each pass starts with depth 0, colour white, the default skin and no group; set them at the top
// of OnGUI. Rectangles are screen pixels with the top-left origin; a group offsets and clips what
// is inside it. Lower depth is nearer the viewer.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/runtime/Module.h"
#include "engine/scene/FieldCodec.h"
#include "engine/ui/GuiEvent.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/PointerDispatcher.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RetainedView.h"
#include "engine/ui/RichText.h"

namespace eng {
class Runtime;
}

namespace eng::ui {

enum class GuiControl { Label, Button, Box, Picture, TextField };

// One control drawn in a Repaint pass, as the front end draws it.
struct GuiCommand {
  GuiControl kind = GuiControl::Label;
  Rect rect;                   // screen pixels, group offsets applied
  Rect clip;                   // the enclosing groups' area (the screen outside any group)
  std::string text;            // as given, mark-up included
  std::vector<TextRun> runs;   // the text split by its mark-up, base colour from the style
  Sprite image;                // a picture, a picture button, or the style's background
  GuiStyle style;
  FontAsset font;
  Color tint;                  // the colour set when it was drawn
  int depth = 0;
  std::string name;            // from SetNextControlName
  bool focused = false;        // a text field with keyboard focus
  bool hovered = false;        // the pointer is over its visible part
};

class Gui final : public Module {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  explicit Gui(Runtime& rt, int width = kDefaultWidth, int height = kDefaultHeight);
  ~Gui() override;

  // Screen. A size that is not positive (or absurdly large) is refused with a log line.
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  bool SetScreenSize(int width, int height);

  // ---- Input: queued for the next frame ----
  void PointerMove(glm::vec2 point);
  void PointerDown(glm::vec2 point, int button = 0);
  void PointerUp(glm::vec2 point, int button = 0);
  void KeyDown(std::string key);
  void TypeText(std::string utf8);
  // Move, press and release at a point.
  void ClickAt(glm::vec2 point);
  // Press at `from`, move there in `steps` equal moves, release at `to`.
  void DragFromTo(glm::vec2 from, glm::vec2 to, int steps = 4);
  glm::vec2 PointerPosition() const { return pointerPosition_; }

  // ---- Test helpers on the last Repaint pass ----
  // Clicks the middle of the visible part of the topmost button drawn with this text or name.
  bool PressButton(std::string_view textOrName);
  // Gives keyboard focus to a named text field and types into it; false when none was drawn.
  bool TypeInto(std::string_view controlName, std::string_view text);
  // The last drawn control with this text (mark-up stripped) or name, or null.
  const GuiCommand* FindControl(std::string_view textOrName) const;

  // ---- What the front end draws ----
  // The last Repaint pass, in the order of the calls.
  const std::vector<GuiCommand>& DrawList() const { return drawList_; }
  // The same, back to front: higher depth first, then call order.
  std::vector<GuiCommand> DrawOrder() const;
  // The retained interface now. The front end draws it first and the immediate-mode list over it.
  std::vector<UiDrawItem> RetainedDrawList() const;
  PointerDispatcher& pointer() { return pointer_; }

  // ---- Immediate-mode controls, for OnGUI ----
  const GuiEvent& CurrentEvent() const { return event_; }
  void UseEvent() { event_.type = GuiEventType::Used; }
  bool Button(const Rect& r, std::string_view text);
  bool Button(const Rect& r, std::string_view text, const GuiStyle& style);
  bool Button(const Rect& r, const Sprite& image);
  void Label(const Rect& r, std::string_view text);
  void Label(const Rect& r, std::string_view text, const GuiStyle& style);
  void Box(const Rect& r, std::string_view text = {});
  void DrawTexture(const Rect& r, const Sprite& image);
  // Returns the text after this pass's typing; maxLength counts characters (negative: no limit).
  std::string TextField(const Rect& r, const std::string& text, int maxLength = -1);
  std::string TextField(const Rect& r, const std::string& text, int maxLength, const GuiStyle& style);

  void SetNextControlName(std::string name) { nextName_ = std::move(name); }
  void FocusControl(std::string name) { focus_ = std::move(name); }
  std::string NameOfFocusedControl() const;

  void BeginGroup(const Rect& r);
  void EndGroup();
  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }

  // The current skin; changes to it last (the default skin is the device's own).
  GuiSkin& Skin() { return *skin_; }
  void SetSkin(GuiSkin* skin) { skin_ = skin ? skin : &defaultSkin_; }
  // Uses a skin file, loaded once; a missing or bad file logs and leaves the default skin.
  void SetSkin(const GuiSkinAsset& skin);
  GuiSkin* LoadSkin(const GuiSkinAsset& skin);

  // ---- Module ----
  void BeginFrame() override;
  bool DrivesGuiPasses() const override { return true; }
  void RunGuiPasses() override;

 private:
  enum class PassKind { Layout, Deliver, Repaint };
  struct Group {
    glm::vec2 offset;
    Rect clip;
  };
  struct Candidate {
    int index;
    int depth;
    GuiControl kind;
  };

  void QueueEvent(GuiEvent e);
  void RunPass(PassKind kind, const GuiEvent& e);
  void StartPass(PassKind kind, const GuiEvent& e);
  // Registers the next control; returns its index and sets its screen rectangle and clip.
  int NextControl(GuiControl kind, const Rect& r, Rect& screen, Rect& clip, bool interactive);
  void Record(GuiControl kind, const Rect& screen, const Rect& clip, std::string_view text, const Sprite& image,
              const GuiStyle& style, const std::string& name, bool focused);
  bool ButtonControl(const Rect& r, std::string_view text, const Sprite& image, const GuiStyle& style);
  Rect ScreenRect() const;

  Runtime& rt_;
  int width_, height_;
  PointerDispatcher pointer_;
  std::vector<GuiEvent> queued_, frameEvents_;
  glm::vec2 pointerPosition_{0.0f};

  // Pass state.
  PassKind pass_ = PassKind::Repaint;
  GuiEvent event_;
  int controlIndex_ = 0;
  int depth_ = 0;
  Color color_;
  GuiSkin defaultSkin_;
  GuiSkin* skin_ = &defaultSkin_;
  std::vector<Group> groups_;
  std::string nextName_;
  std::optional<Candidate> best_;  // found by a Layout pass
  int deliverTo_ = -1;             // the control that takes a press or release
  int hot_ = -1;                   // the button being held down
  std::string focus_;              // keyboard focus: a control name, or "#index" for an unnamed field
  std::vector<GuiCommand> recording_, drawList_;
  bool warnedGroups_ = false;

  std::map<std::string, std::unique_ptr<GuiSkin>> skins_;  // loaded skin files; null when unreadable
};

}  // namespace eng::ui
