#pragma once
// The chat of a game, on the shared networked object. Enter opens the input line under the log,
// Enter sends what was typed (through the local player's body to the host, which relays it to
// everyone), Escape closes the line without sending. The log shows for ShowTextDuration seconds
// after anything happens in it.
#include <cstdint>
#include <string>

#include "characters/CharacterSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class ChatLog : public eng::net::NetworkBehaviour, public ChatLines {
 public:
  VK_COMPONENT(ChatLog)
  static constexpr const char* kInputName = "Chattext";

  std::string Log;
  eng::Color TextColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool ActiveChat = false;
  float ShowTextDuration = 5.0f;
  float timeTemp = 0.0f;
  bool showLog = false;
  std::string chattext;

  // A received line: after a line break at the end of the log, which keeps its last kChatMaxLines.
  void AddLog(const std::string& text);
  void Clear();
  // The input line opens or closes (Enter and Escape come here).
  void OpenInput();
  void CloseInput();
  // Sends the typed text through the local player's body; false when there is none or nothing typed.
  bool SendTyped();

  void AddChatLine(const std::string& text) override { AddLog(text); }
  void Update() override;
  void OnGUI() override;

  static void Describe(auto& t) {
    t.Field("Log", &ChatLog::Log);
    t.Field("TextColor", &ChatLog::TextColor);
    t.Field("ShowTextDuration", &ChatLog::ShowTextDuration);
  }

 private:
  float Now() const;
  uint64_t openedFrame_ = UINT64_MAX;
};

}  // namespace game
