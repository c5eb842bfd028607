/*
 * Labels a match row and, when it is chosen, passes its match to the GameNetwork and moves the
 * menu on to character loading.
 */
#include "network/GUIGameRoom.h"

#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "network/GameNetwork.h"
#include "network/NetworkSeams.h"

namespace game {

std::string GUIGameRoom::RowText(const MatchSummary& match) {
  return match.name + " " + std::to_string(match.currentSize) + "/" + std::to_string(match.maxSize) +
         (match.isPrivate ? " is Private" : "");
}

void GUIGameRoom::SetMatch(const MatchSummary& match) {
  // The row keeps its own copy, with or without a label, and JoinRoom uses that.
  Match = match;
  if (RoomName) RoomName->text = RowText(match);
}

void GUIGameRoom::JoinRoom() {
  eng::Runtime& rt = runtime();
  if (!Match) {
    // A row the list never filled would select a match that does not exist.
    rt.log().Warning("GUIGameRoom: \"" + gameObject().name + "\" has no match to join");
    return;
  }
  // The match is selected before the menu opens, so the choice is already in place there.
  if (GameNetwork* network = FindAndKeep(rt, Quarnel(rt).gameNetwork)) network->GameSelected(*Match);
  if (MatchMenu* menu = rt.FindObjectOfType<MatchMenu>()) {
    menu->SetStartKind(QuarnelGameType::Connect);
    menu->OpenPanel("LoadCharacter");
  }
}

}  // namespace game
