#include "network/ChatLog.h"

#include <algorithm>

#include "characters/CharacterSystem.h"
#include "core/GameMenu.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "network/ChatText.h"
#include "network/PlayerManager.h"

namespace game {

namespace {

CharacterSystem* PlayingCharacter(eng::Runtime& rt) {
  PlayerManager* players = FindAndKeep(rt, Quarnel(rt).playerManager);
  return players ? players->PlayingCharacter.Get() : nullptr;
}

// The lines that fit the 200-pixel log at 17 pixels a line; the older ones would be drawn above the
// screen, so they are not laid out at all.
std::string_view VisibleTail(std::string_view log) {
  constexpr size_t kVisibleLines = 12;
  size_t breaks = 0;
  for (size_t at = log.size(); at-- > 0;) {
    if (log[at] == '\n' && ++breaks == kVisibleLines) return log.substr(at);
  }
  return log;
}

}  // namespace

float ChatLog::Now() const { return static_cast<float>(runtime().time().time); }

void ChatLog::AddLog(const std::string& text) {
  Log += "\n" + text;
  // Every line starts with its line break: the kChatMaxLines-th break from the end starts the kept part.
  size_t breaks = 0;
  for (size_t at = Log.size(); at-- > 0;) {
    if (Log[at] != '\n' || ++breaks < kChatMaxLines) continue;
    if (at > 0) Log.erase(0, at);
    break;
  }
  timeTemp = Now();
  showLog = true;
}

void ChatLog::Clear() { Log.clear(); }

void ChatLog::OpenInput() {
  if (ActiveChat) return;
  ActiveChat = true;
  openedFrame_ = static_cast<uint64_t>(runtime().time().frameCount);
  timeTemp = Now();
  showLog = true;
}

void ChatLog::CloseInput() {
  if (!ActiveChat) return;
  ActiveChat = false;
  chattext.clear();
  timeTemp = Now();
  if (auto* gui = runtime().GetModule<eng::ui::Gui>(); gui && gui->NameOfFocusedControl() == kInputName) {
    gui->FocusControl("");
  }
}

bool ChatLog::SendTyped() {
  CharacterSystem* body = PlayingCharacter(runtime());
  if (!body || chattext.empty()) return false;
  // Only the text travels: the host puts the name in front from the body it came through.
  body->Command(&CharacterSystem::CmdSendMessage, chattext);
  return true;
}

void ChatLog::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  if (input && !ActiveChat && PlayingCharacter(runtime()) && !PauseMenuOpen(runtime()) &&
      (input->GetKeyDown(eng::Key::Return) || input->GetKeyDown(eng::Key::KeypadEnter))) {
    OpenInput();
  }
  if (showLog && !ActiveChat && Now() - timeTemp > ShowTextDuration) showLog = false;
}

void ChatLog::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui || !PlayingCharacter(runtime())) return;
  eng::ui::GuiStyle style = gui->Skin().label;
  style.fontSize = 17;
  style.textColor = TextColor;
  style.alignment = eng::ui::TextAnchor::LowerLeft;
  const float width = static_cast<float>(gui->ScreenWidth());
  if (showLog) gui->Label({10, 10, width, 200}, VisibleTail(Log), style);
  if (!ActiveChat) return;
  timeTemp = Now();  // the log stays up while typing
  const eng::ui::GuiEvent& event = gui->CurrentEvent();
  // The key that opened the line this frame is not also the one that sends it.
  const bool openedNow = openedFrame_ == static_cast<uint64_t>(runtime().time().frameCount);
  if (!openedNow && event.type == eng::ui::GuiEventType::KeyDown) {
    if (event.key == "Escape") {
      gui->UseEvent();
      CloseInput();
      return;
    }
    if (event.key == "Return" || event.key == "KeypadEnter") {
      gui->UseEvent();
      SendTyped();
      CloseInput();
      return;
    }
  }
  gui->SetNextControlName(kInputName);
  chattext = gui->TextField({10, 210, 200, 20}, chattext, static_cast<int>(kChatMaxCharacters));
  gui->FocusControl(kInputName);
}

}  // namespace game
