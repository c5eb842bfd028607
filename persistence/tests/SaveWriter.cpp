// Writes one save record every frame, each a new serial in all eleven keys, and prints the serial of
// each write once its frame is committed; it runs until it is killed. Used by the crash test.
#include <cstdio>
#include <string>

#include "core/CoreTypes.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "persistence/PlayerSave.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  game::RegisterCoreTypes();
  eng::RuntimeOptions o;
  o.storePath = argv[1];
  o.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(o);
  eng::Runtime::Scope scope(rt);
  nlohmann::json objects = nlohmann::json::array();
  for (const char* type : {"QuarnelManager", "GameManager", "PlayerSave"}) {
    objects.push_back({{"name", type}, {"components", {{{"type", type}}}}});
  }
  std::string error;
  if (!rt.scenes().LoadSceneFromJson("writer", {{"objects", objects}}, &error)) return 3;
  game::PlayerSave* save = game::Quarnel(rt).playerSave.Get();
  game::PlayerSaveData r = save->ReadData(game::RecordKey("U", "K", "N"));
  for (long n = r.FPSItemIndex + 1;; ++n) {
    r = {};
    r.UID = "U";
    r.PlayerName = "N";
    r.CharacterKey = "K";
    r.ItemData = "QN" + std::to_string(n);
    r.EquipData = std::to_string(n);
    r.FPSItemIndex = static_cast<int>(n);
    r.Position = std::to_string(n) + "]0]0";
    r.LevelName = "varnoketh";
    r.Food = static_cast<uint8_t>(n);
    r.Water = static_cast<uint8_t>(n + 1);
    r.Health = static_cast<uint8_t>(n + 2);
    save->WriteData(r);
    rt.Step(1.0f / 60.0f);
    std::printf("%ld\n", n);
    std::fflush(stdout);
  }
}
