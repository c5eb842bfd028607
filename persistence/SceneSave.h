#pragma once
// The placed objects of a world scene, kept by the host across games: every few seconds the host
// writes the identifier, unique id, position and rotation of each placed object under four keys
// named after the active scene, and when the game starts it builds them again from there. Clients
// store nothing; they receive the rebuilt objects like any networked object.
//
//   "<scene>OBJID"   id1]id2]            "<scene>OBJPOS"  x]y]z[x]y]z[
//   "<scene>OBJUID"  uid1]uid2]          "<scene>OBJROT"  x]y]z]w[x]y]z]w[
//
// Nothing is written before the stored objects were loaded (or cleared): a game that could not load
// them, for want of a catalogue, must not overwrite them with an empty world.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "persistence/SceneSaveText.h"

namespace game {

class SceneSave : public eng::Behaviour {
 public:
  VK_COMPONENT(SceneSave)
  bool AutoSave = false;
  float SaveInterval = 3.0f;
  bool ClearEveryplay = false;
  double timeTemp = 0.0;

  void LevelIsLoaded();
  void SaveObjectPlacing();
  void LoadObjectPlacing();
  void ClearObjectPlacing();
  // Whether the stored objects were loaded (or cleared) in this game, which allows saving.
  bool Loaded() const { return loaded_; }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("AutoSave", &SceneSave::AutoSave);
    t.Field("SaveInterval", &SceneSave::SaveInterval);
    t.Field("ClearEveryplay", &SceneSave::ClearEveryplay);
    t.Method("SaveObjectPlacing", &SceneSave::SaveObjectPlacing);
  }

 private:
  bool IsHost() const;
  std::string Key(const char* suffix) const;

  bool loaded_ = false;
  bool loadTried_ = false;
};

}  // namespace game
