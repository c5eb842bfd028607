#pragma once
// Networked components and scene data shared by the layer's tests.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/Layer.h"
#include "engine/net/testing/LocalMatch.h"

namespace eng::net::layertest {

// A value record with its own Write/Read, like the game's damage package.
struct HitRecord {
  glm::vec3 Position{0.0f};
  uint8_t Damage = 0;
  int32_t ID = -1;
  void Write(Writer& w) const {
    w.WriteVec3(Position);
    w.WriteU8(Damage);
    w.WriteI32(ID);
  }
  void Read(Reader& r) {
    Position = r.ReadVec3<glm::vec3>();
    Damage = r.ReadU8();
    ID = r.ReadI32();
  }
  bool operator==(const HitRecord&) const = default;
};

// Everything a networked component can do, with a record of what happened to it on this device.
class Health : public NetworkBehaviour {
 public:
  VK_COMPONENT(TestHealth)
  SyncVar<uint8_t> HP{100};
  SyncVar<std::string> Label;
  SyncVar<glm::vec3> Spot;
  SyncVar<Ref<GameObject>> Aim;
  SyncVar<HitRecord> LastHit;

  struct HookCall {
    uint8_t incoming;
    uint8_t fieldAtCall;
  };
  std::vector<HookCall> hookCalls;
  std::vector<std::string> heard;  // commands and calls, in the order they ran
  std::vector<int> senders;
  int startedServer = 0, startedClient = 0, startedLocal = 0;

  // Stores the value itself, as the game's hooks do; the layer must not recurse.
  void OnHPChanged(uint8_t hp) {
    hookCalls.push_back({hp, HP.Get()});
    HP = hp;
  }
  void CmdSay(std::string text, int n) {
    heard.push_back("cmd " + text + " " + std::to_string(n));
    senders.push_back(CommandSender());
  }
  void CmdHit(HitRecord hit) {
    heard.push_back("cmdhit " + std::to_string(hit.Damage) + " " + std::to_string(hit.ID));
    senders.push_back(CommandSender());
  }
  void CmdPoint(Ref<GameObject> at) {
    heard.push_back("point " + (at ? at->name : std::string("none")));
  }
  void RpcShout(std::string text, Ref<GameObject> about) {
    auto* id = about ? about->GetComponent<NetworkIdentity>() : nullptr;
    heard.push_back("rpc " + text + " " + (id ? std::to_string(id->netId()) : std::string("none")));
  }
  void TargetWhisper(std::string text) { heard.push_back("target " + text); }
  void Undeclared(int) {}

  void OnStartServer() override { ++startedServer; }
  void OnStartClient() override { ++startedClient; }
  void OnStartLocalPlayer() override { ++startedLocal; }

  static void Describe(auto& t) {
    Sync(t, "HP", &Health::HP, 1u, &Health::OnHPChanged);
    Sync(t, "Label", &Health::Label, 2u);
    Sync(t, "Spot", &Health::Spot, 4u);
    Sync(t, "Aim", &Health::Aim, 8u);
    Sync(t, "LastHit", &Health::LastHit, 16u);
    Cmd(t, "CmdSay", &Health::CmdSay);
    Cmd(t, "CmdHit", &Health::CmdHit);
    Rpc(t, "RpcShout", &Health::RpcShout);
    TargetRpc(t, "TargetWhisper", &Health::TargetWhisper);
    Cmd(t, "CmdPoint", &Health::CmdPoint);
  }
};

// A moving body: position and heading, as the characters send them.
class Mover : public NetworkBehaviour {
 public:
  VK_COMPONENT(TestMover)
  SyncVar<glm::vec3> Position;
  SyncVar<float> Heading;
  static void Describe(auto& t) {
    Sync(t, "Position", &Mover::Position, 1u);
    Sync(t, "Heading", &Mover::Heading, 2u);
  }
};

void RegisterTestTypes();
// Templates "Player" and "Crate" (NetworkIdentity + Health) and "Body" (NetworkIdentity + Mover),
// built in code on one device.
void MakeTemplates(Runtime& rt);
// A data folder with scenes "lobby" (holding the NetworkManager), "arena" (a networked door and a
// host-only spawner) and "hostonly" (needs an in-memory template "HostProp"), and the same templates
// as files. Returns its path.
std::string WriteSceneData();

Health* HealthOf(GameObject* obj);
// The copy of `hostObj` on device `i` of the match (null when it has none).
GameObject* CopyOn(testing::LocalMatch& m, int device, GameObject* hostObj);
// Makes a crate on the host and spawns it.
GameObject* SpawnCrate(testing::LocalMatch& m, const std::string& name = "Crate");

}  // namespace eng::net::layertest
