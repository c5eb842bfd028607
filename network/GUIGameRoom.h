#pragma once
// One row of the online match list: the match's name and head count, and joining it.
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"
#include "network/MatchMaker.h"

namespace game {

class GUIGameRoom : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIGameRoom)

  eng::Ref<eng::ui::Text> RoomName;
  std::optional<MatchSummary> Match;  // none until the list gives the row its match

  // "Alpha 2/4", followed by " is Private" for a private match.
  static std::string RowText(const MatchSummary& match);
  void SetMatch(const MatchSummary& match);
  // Bound to the row: chooses its match, then the main menu asks for the character to join with.
  void JoinRoom();

  static void Describe(auto& t) {
    t.Field("RoomName", &GUIGameRoom::RoomName);
    t.Method("JoinRoom", &GUIGameRoom::JoinRoom);
  }
};

}  // namespace game
