/*
 * Draws the shared player list as rows under a canvas and shows or hides a board object.
 * ScoreboardSwitch compares the board's state with Toggle on each update; GUIScoreBarLoader
 * rebuilds the rows whenever it is enabled, grouping players by TeamsList; each GUIScoreBar then
 * writes its own record into its texts.
 */
#include "network/Scoreboard.h"

#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayersManager.h"
#include "network/ScoreManager.h"

namespace game {

namespace {

void ShowText(eng::ui::Text* text, const std::string& value, bool show) {
  if (!text) return;
  text->text = value;
  text->SetEnabled(show);
}

float TemplateHeight(const eng::Template& t) {
  eng::GameObject* prefab = t.Get();
  auto* rect = prefab ? prefab->GetComponent<eng::ui::RectTransform>() : nullptr;
  return rect ? rect->Height() : 0.0f;
}

}  // namespace

void GUIScoreBar::Start() {
  // The texts stay hidden until the first Update has filled them.
  for (eng::ui::Text* text : {Name.Get(), Kills.Get(), Deads.Get()}) {
    if (text) text->SetEnabled(false);
  }
}

void GUIScoreBar::Update() {
  ShowText(Name.Get(), Player.Name, true);
  ShowText(Kills.Get(), std::to_string(Player.Score), true);
  ShowText(Deads.Get(), std::to_string(Player.Dead), true);
}

void GUIScoreBarLoader::DrawScoreboard() {
  eng::Runtime& rt = runtime();
  NetworkSyncObject* shared = NetworkObject(rt);
  PlayersManager* players = shared ? shared->gameObject().GetComponent<PlayersManager>() : nullptr;
  // The team template is optional: without it, players are still listed, only without headers.
  if (!players || !Canvas || !GUIScorePrefab.Get()) return;
  for (eng::Transform* row : Canvas->transform().children()) rt.Destroy(&row->gameObject());
  eng::Transform& container = Canvas->transform();
  const float rowHeight = TemplateHeight(GUIScorePrefab);
  const float headerHeight = TemplateHeight(GUITeamPrefab);
  auto place = [&](const eng::Template& prefab, float y) -> eng::GameObject* {
    eng::GameObject* row = rt.Instantiate(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &container);
    if (!row) return nullptr;
    if (auto* rect = row->GetComponent<eng::ui::RectTransform>()) rect->anchoredPosition = {0.0f, y};
    // Gives the row the template's own scale, whatever scale it got under the container.
    row->transform().SetLocalScale(prefab.Get()->transform().localScale());
    return row;
  };
  // Counts header and player rows together. With both templates 30 high, a single named team of
  // two puts its header at 0 and its players at -30 and -60, and the canvas becomes 90 high.
  int r = 0;
  for (const std::string& team : players->TeamsList) {
    if (!team.empty() && GUITeamPrefab.Get()) {
      if (eng::GameObject* header = place(GUITeamPrefab, -headerHeight * static_cast<float>(r))) {
        if (auto* bar = header->GetComponent<GUITeamBar>(); bar && bar->TeamName) bar->TeamName->text = team;
      }
      ++r;
    }
    for (const PlayerData& player : players->PlayerList) {
      if (player.Team != team) continue;
      if (eng::GameObject* row = place(GUIScorePrefab, -rowHeight * static_cast<float>(r))) {
        // The bar holds a copy, so later score changes appear only after the next redraw.
        if (auto* bar = row->GetComponent<GUIScoreBar>()) bar->Player = player;
      }
      ++r;
    }
  }
  Canvas->SetHeight(rowHeight * static_cast<float>(r));
}

void ScoreboardSwitch::Update() {
  eng::GameObject* board = Board.Get();
  ScoreManager* scores = FindScoreManager(runtime());
  if (!board) return;
  const bool show = scores && scores->Toggle;
  if (board->activeSelf() != show) board->SetActive(show);
}

}  // namespace game
