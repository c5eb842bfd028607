#pragma once
// The online match list: asks for the list, waits for it (at most TimeOut seconds) and draws one row
// per match, stacked downwards in its container.
#include "engine/runtime/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"

namespace game {

class GUIGameRoomLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIGameRoomLoader)
  static constexpr float kDefaultTimeOut = 10.0f;

  eng::Template GameRoomPrefab;             // one row; its height is the spacing
  eng::Ref<eng::ui::RectTransform> Canvas;  // the list's container
  float TimeOut = kDefaultTimeOut;
  float timeTemp = 0.0f;

  void Awake() override;
  void Start() override;
  // Every showing after the first asks again (the first is Start's).
  void OnEnable() override;

  // Asks the game manager for a new list, clears the rows and waits for the answer.
  void Refresh();
  // Rows at 5 in from the left, one row height apart; the container takes the rows' height.
  void DrawGameLobby();

  static void Describe(auto& t) {
    t.Field("GameRoomPrefab", &GUIGameRoomLoader::GameRoomPrefab);
    t.Field("Canvas", &GUIGameRoomLoader::Canvas);
    t.Field("TimeOut", &GUIGameRoomLoader::TimeOut);
    t.Method("Refresh", &GUIGameRoomLoader::Refresh);
    t.Method("DrawGameLobby", &GUIGameRoomLoader::DrawGameLobby);
  }

 private:
  eng::Routine LoadGameRoom();
  void ClearRows();
  float Now() const;
  eng::RoutineId loading_ = 0;
  bool started_ = false;
};

}  // namespace game
