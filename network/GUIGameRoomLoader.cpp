/*
 * Fetches and draws the list of matches. Refresh asks the game manager for a new list, empties the
 * container and starts LoadGameRoom, which waits until the manager is done or TimeOut has passed.
 * DrawGameLobby then builds the rows from the response held by the GameNetwork. At most one wait
 * is kept, through loading_.
 */
#include "network/GUIGameRoomLoader.h"

#include <cmath>

#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "network/GUIGameRoom.h"
#include "network/GameNetwork.h"

namespace game {

void GUIGameRoomLoader::Awake() {
  // NaN would end the wait after a single frame, and infinity would remove its limit.
  if (!std::isfinite(TimeOut) || TimeOut < 0.0f) {
    runtime().log().Warning("GUIGameRoomLoader: TimeOut must be a number of seconds, 0 or more; using " +
                            std::to_string(static_cast<int>(kDefaultTimeOut)));
    TimeOut = kDefaultTimeOut;
  }
}

void GUIGameRoomLoader::Start() {
  // OnEnable also runs before Start on the first showing; this flag keeps that from asking twice.
  started_ = true;
  Refresh();
}

void GUIGameRoomLoader::OnEnable() {
  if (started_) Refresh();
}

float GUIGameRoomLoader::Now() const { return static_cast<float>(runtime().time().time); }

void GUIGameRoomLoader::Refresh() {
  if (GameManager* gm = FindAndKeep(runtime(), Quarnel(runtime()).gameManager)) gm->Refresh();
  ClearRows();
  // One wait at a time: a second refresh restarts the wait instead of drawing the list twice.
  if (loading_) runtime().StopRoutine(loading_);
  loading_ = runtime().StartRoutine(*this, LoadGameRoom());
}

eng::Routine GUIGameRoomLoader::LoadGameRoom() {
  timeTemp = Now();
  // Held as a Ref, since the manager may be destroyed while the routine is suspended; the loop
  // tests it again after each frame.
  eng::Ref<GameManager> gm = FindAndKeep(runtime(), Quarnel(runtime()).gameManager);
  if (!gm) co_return;
  do {
    // Waits at least one frame before the first test, even with a TimeOut of 0.
    co_await eng::WaitEndOfFrame{};
  } while (gm && gm->IsRefreshing && Now() - timeTemp <= TimeOut);
  timeTemp = Now();
  // Cleared before drawing, so a later Refresh does not try to stop a routine that has finished
  // its wait.
  loading_ = 0;
  DrawGameLobby();
}

void GUIGameRoomLoader::ClearRows() {
  if (!Canvas) return;
  for (eng::Transform* row : Canvas->transform().children()) runtime().Destroy(&row->gameObject());
}

void GUIGameRoomLoader::DrawGameLobby() {
  eng::Runtime& rt = runtime();
  GameNetwork* network = FindAndKeep(rt, Quarnel(rt).gameNetwork);
  eng::GameObject* prefab = GameRoomPrefab.Get();
  // No response means nothing to draw; a response with no matches goes on, and leaves an empty
  // container of height 0.
  if (!FindAndKeep(rt, Quarnel(rt).gameManager) || !Canvas || !prefab || !network || !network->MatchListResponse) return;
  auto* prefabRect = prefab->GetComponent<eng::ui::RectTransform>();
  if (!prefabRect) {
    rt.log().Warning("GUIGameRoomLoader: the row template \"" + GameRoomPrefab.name + "\" is not an interface rectangle");
    return;
  }
  // Needed here too, because this method can be called without Refresh and would otherwise add a
  // second set of rows.
  ClearRows();
  const std::vector<MatchSummary>& matches = *network->MatchListResponse;
  const float rowHeight = prefabRect->Height();
  const glm::vec3 scale = prefab->transform().localScale();
  eng::Transform& container = Canvas->transform();
  for (size_t i = 0; i < matches.size(); ++i) {
    const MatchSummary& match = matches[i];
    eng::GameObject* row = rt.Instantiate(GameRoomPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &container);
    if (!row) break;
    if (auto* rect = row->GetComponent<eng::ui::RectTransform>()) {
      // With rows 30 high, the third (i = 2) sits at -60, and three rows make the container 90
      // high.
      rect->anchoredPosition = {5.0f, -rowHeight * static_cast<float>(i)};
    }
    // Puts the template's own local scale on the row after it was created under the container.
    row->transform().SetLocalScale(scale);
    if (auto* room = row->GetComponent<GUIGameRoom>()) room->SetMatch(match);
  }
  Canvas->SetHeight(rowHeight * static_cast<float>(matches.size()));
}

}  // namespace game
