// Every command the game registers, sent as a modified client would: for an object another player
// owns (refused by the layer and counted in refusedCommands), and, where the host has something to
// check, by the owner with values no honest client sends (refused by the game, counted in
// refusedRequests). A command registered without a row in the table below fails the first test.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "characters/CharacterAnimation.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "core/GameTypeRegistration.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/Protocol.h"
#include "items/CharacterInventory.h"
#include "network/PlayerConnector.h"
#include "network/PlayerManager.h"
#include "network/tests/SpawnMatch.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace game::testing {
namespace {

// Client 1's own parts, for sending as their owner.
struct Owner {
  eng::net::testing::LocalMatch& match;
  CharacterSystem& body;
  eng::GameObject& otherBody;  // client 2's body, on client 1
  eng::net::testing::LocalMatch* connectors = nullptr;
  template <class T>
  T& Part() {
    T* part = body.gameObject().GetComponent<T>();
    if (!part) part = body.gameObject().GetComponentInChildren<T>();
    EXPECT_NE(part, nullptr);
    return *part;
  }
  // In the match whose connectors stay (no body is made for them).
  PlayerConnector& Connector() {
    for (PlayerConnector* c : connectors->client(1).FindObjectsOfType<PlayerConnector>()) {
      if (c->isLocalPlayer() || c->hasAuthority()) return *c;
    }
    ADD_FAILURE() << "client 1 has no connector of its own";
    return *connectors->client(1).FindObjectOfType<PlayerConnector>();
  }
  // Client 2's body is 40 m off: put there by the host (a walk there would take too long), and by
  // its owner.
  void MoveOtherAway() {
    CharacterSystem* other = LocalCharacter(match.client(2));
    eng::GameObject* onHost = match.net(0).FindLocalObject(other->netId());
    ASSERT_NE(onHost, nullptr);
    {
      eng::Runtime::Scope scope(match.client(2));
      other->transform().SetPosition({40, 0, 40});
    }
    match.StepAll();  // the host hears the samples that were on the way; the next ones name the new place
    {
      eng::Runtime::Scope scope(match.host());
      onHost->GetComponent<CharacterSystem>()->RpcOnSpawned({40, 0, 40});
    }
    WaitSeconds(1.0);
  }
  void WaitSeconds(double seconds) {
    const double until = match.host().time().time + seconds;
    while (match.host().time().time < until) match.StepAll();
  }
};

// The connection's first object goes once its body is made; its commands are sent in a match
// where the bodies are not made.
enum class Where { Body, Connector };

struct AuditRow {
  const char* command;
  // Sends the command from its owner with values the host must refuse; empty when the owner may send
  // anything the wire can carry (the host's own state decides what it does).
  std::function<void(Owner&)> bad;
  Where where = Where::Body;
};

// One line per command. A new command gets a line here; when the host checks its values, the line
// also says how an owner oversteps them.
const AuditRow kAudit[] = {
    // Damage and death.
    {"CmdOnDead", [](Owner& o) { o.body.Command(&DamageManager::CmdOnDead, int32_t{2}, int32_t{1}, std::string("Kill")); }},
    {"CmdRespawn", [](Owner& o) { o.body.Command(&DamageManager::CmdRespawn, uint8_t{0}, int32_t{0}); }},  // alive
    {"CmdRevive", [](Owner& o) { o.body.Command(&DamageManager::CmdRevive); }},                              // alive
    // The body.
    {"CmdChangeState", nullptr},
    {"CmdUpdateTransform",  // outside the world (and farther than the body runs)
     [](Owner& o) { o.body.Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(500, 0, 500), 0.0f); }},
    {"CmdAttackAnimation", nullptr},
    {"CmdattackTo", nullptr},
    {"CmdDirectObjectInteractive",
     [](Owner& o) {
       o.MoveOtherAway();
       o.body.Command(&CharacterSystem::CmdDirectObjectInteractive, eng::Ref<eng::GameObject>(&o.otherBody));
     }},
    {"CmdInteractive",
     [](Owner& o) { o.body.Command(&CharacterSystem::CmdInteractive, glm::vec3(500, 0, 500), glm::vec3(0, 0, 1)); }},
    {"CmdPickupTaken", nullptr},
    {"CmdSendMessage", nullptr},
    {"CmdOnSpawned", [](Owner& o) { o.body.Command(&CharacterSystem::CmdOnSpawned, glm::vec3(0, -5000, 0)); }},
    {"CmdOriginDamage", nullptr},
    {"CmddoDamagebyItemIndex",
     [](Owner& o) {
       o.body.Command(&CharacterSystem::CmddoDamagebyItemIndex, glm::vec3(0), glm::vec3(0, 0, 1), 9999, uint8_t{1});
     }},
    {"CmddoDamage",
     [](Owner& o) {
       o.body.Command(&CharacterSystem::CmddoDamage, glm::vec3(500, 0, 500), glm::vec3(0, 0, 1), uint8_t{1}, uint8_t{0},
                      uint8_t{1}, uint8_t{200}, 10.0f, uint8_t{1}, int32_t{1}, uint8_t{0});
     }},
    {"CmddoOverlapDamage",
     [](Owner& o) {
       o.body.Command(&CharacterSystem::CmddoOverlapDamage, glm::vec3(500, 0, 500), glm::vec3(0, 0, 1), uint8_t{200},
                      10.0f, 0.5f, int32_t{1}, uint8_t{0});
     }},
    {"CmdRequestThrowObject",
     [](Owner& o) {
       o.body.Command(&CharacterSystem::CmdRequestThrowObject, glm::vec3(500, 0, 500), glm::quat(1, 0, 0, 0),
                      std::string("grenade"), glm::vec3(0));
     }},
    {"CmdCameraUpdate",  // past straight up, and past any body state's lean
     [](Owner& o) { o.Part<CharacterAnimation>().Command(&CharacterAnimation::CmdCameraUpdate, 1000.0f); }},
    // Needs.
    {"CmdUseItem", [](Owner& o) { o.Part<CharacterLiving>().Command(&CharacterLiving::CmdUseItem, 9999); }},
    {"CmdEatUpdate", [](Owner& o) { o.Part<CharacterLiving>().Command(&CharacterLiving::CmdEatUpdate, uint8_t{255}); }},
    {"CmdDrinkUpdate", [](Owner& o) { o.Part<CharacterLiving>().Command(&CharacterLiving::CmdDrinkUpdate, uint8_t{255}); }},
    {"CmdHealthUpdate", [](Owner& o) { o.Part<CharacterLiving>().Command(&CharacterLiving::CmdHealthUpdate, uint8_t{255}); }},
    // The inventory.
    {"CmdDropitem",
     [](Owner& o) {
       o.Part<CharacterInventory>().Command(&CharacterInventory::CmdDropitem, std::string("no such item"), -1, 1,
                                            glm::vec3(0), glm::quat(1, 0, 0, 0));
     }},
    {"CmdUpdateOtherInventory",
     [](Owner& o) {
       o.Part<CharacterInventory>().Command(&CharacterInventory::CmdUpdateOtherInventory,
                                            std::string(CharacterInventory::kMaxEquipmentTextLength + 1, 'x'));
     }},
    // Container exchange: races between honest players are counted apart (racedRequests).
    {"CmdAddItemSync",
     [](Owner& o) {
       o.Part<CharacterInventory>().Command(&CharacterInventory::CmdAddItemSync, std::string("no such item"), 1, -1, -1,
                                            0);
     }},
    {"CmdRemoveItemSync",  // with no container open
     [](Owner& o) {
       o.Part<CharacterInventory>().Command(&CharacterInventory::CmdRemoveItemSync, 0, 1, std::string("QN0"));
     }},
    {"CmdPutCollector",  // with no container open
     [](Owner& o) {
       o.Part<CharacterInventory>().Command(&CharacterInventory::CmdPutCollector, std::string("QN0"), 0, 1, -1,
                                            std::string(), 0, true);
     }},
    {"CmdDropItem", nullptr},      // the item dropper: only the owner check is audited here so far
    {"CmdPickupCoin", nullptr},    // as above
    {"CmdRequestSpawnObject", nullptr},  // placing: as above
    // The connection's own object.
    {"CmdTellServerMyInfo", nullptr, Where::Connector},
    {"CmdRequestSpawnPlayer", nullptr, Where::Connector},
    {"CmdRequestSpawnWithTeam", nullptr, Where::Connector},
    {"CmdTellServerMyCharacter", nullptr, Where::Connector},
    {"CmdTellServerMyUpgrades",
     [](Owner& o) {
       o.Connector().Command(&PlayerConnector::CmdTellServerMyUpgrades, int32_t{100000}, 1000.0f, int32_t{100000});
     },
     Where::Connector},
    {"CmdTellServerMyPassword", nullptr, Where::Connector},  // a public match takes any password
    // Shops and cars: only the owner check is audited here so far.
    {"CmdBuyItem", nullptr},
    {"CmdBuyCar", nullptr},
    {"CmdCarService", nullptr},
    {"CmdRequstToGetCar", nullptr},
    {"CmdDrive", nullptr},
    {"CmdOutVehicle", nullptr},
    // The save link.
    {"CmdSaveCharacterData",
     [](Owner& o) { o.Part<CharacterSaveLink>().Command(&CharacterSaveLink::CmdSaveCharacterData, std::string("junk")); }},
    {"CmdGetSaveData", nullptr},  // answers the sender's own record whatever key it names
    {"CmdApplyRecordVitals",
     [](Owner& o) {
       o.WaitSeconds(CharacterSaveLink::kVitalsWindowSeconds + 1.0);
       o.Part<CharacterSaveLink>().Command(&CharacterSaveLink::CmdApplyRecordVitals, uint8_t{100}, uint8_t{100},
                                           uint8_t{100});
     }},
};

const AuditRow* RowFor(const std::string& command) {
  for (const AuditRow& row : kAudit) {
    if (command == row.command) return &row;
  }
  return nullptr;
}

// Every command name any registered type declares.
std::set<std::string> RegisteredCommands() {
  game::RegisterGameTypes();
  std::set<std::string> names;
  for (const eng::TypeInfo* type : eng::TypeRegistry::Instance().All()) {
    const auto* info = type->FindExtension<eng::net::NetTypeInfo>();
    if (!info) continue;
    for (const eng::net::CallDecl& call : info->calls) {
      if (call.kind == eng::net::CallKind::Command) names.insert(call.name);
    }
  }
  return names;
}

struct AuditMatch {
  std::unique_ptr<eng::net::testing::LocalMatch> match;
  explicit AuditMatch(Where where = Where::Body) {
    game::RegisterGameTypes();
    match = MakeMatch({.clients = 2, .autoSpawn = where == Where::Body});
    for (int d = 0; d < 3; ++d) {
      eng::Runtime& rt = match->device(d);
      eng::Runtime::Scope scope(rt);
      eng::GameObject* player = rt.templates().Find("characters/TestPlayer").Get();
      // The test body takes every part of the world's player body that has commands.
      if (eng::GameObject* real = rt.templates().Find("characters/PlayerSurvivor").Get()) {
        for (const auto& part : real->components()) {
          const eng::TypeInfo* type = part ? part->Type() : nullptr;
          const auto* net = type ? type->FindExtension<eng::net::NetTypeInfo>() : nullptr;
          const bool commands = net && std::any_of(net->calls.begin(), net->calls.end(), [](const auto& c) {
            return c.kind == eng::net::CallKind::Command;
          });
          const bool missing = std::none_of(player->components().begin(), player->components().end(),
                                            [&](const auto& mine) { return mine && mine->Type() == type; });
          if (commands && missing) player->AddComponentByType(*type);
        }
      }
      if (!player->GetComponent<CharacterSaveLink>()) player->AddComponent<CharacterSaveLink>();
      rt.CreateObject("Save")->AddComponent<PlayerSave>();
    }
    EXPECT_TRUE(match->StartAll());
    if (where == Where::Body) {
      EXPECT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) && LocalCharacter(match->client(2)); }));
    }
    match->StepFrames(10);
  }
  // The host's number for device `device`'s connection: the owner of its own first object.
  int ConnectionOf(int device) {
    eng::net::NetworkSystem& net = match->net(device);
    for (uint32_t id : net.SpawnedIds()) {
      eng::net::NetworkIdentity* identity = net.FindIdentity(id);
      if (!identity || !identity->isLocalPlayer()) continue;
      if (eng::net::NetworkIdentity* onHost = match->net(0).FindIdentity(id)) return onHost->connectionToClient();
    }
    return -1;
  }
  // On the host: an object owned by `connection` with a part that takes `command`.
  struct Target {
    uint32_t netId = 0;
    uint8_t part = 0, call = 0;
  };
  // Owned by `connection` when it has one, else by anyone but `sender`.
  std::optional<Target> FindTarget(const std::string& command, int connection, int sender) {
    if (auto t = FindTargetWhere(command, [&](int owner) { return owner == connection; })) return t;
    return FindTargetWhere(command, [&](int owner) { return owner != sender; });
  }
  std::optional<Target> FindTargetWhere(const std::string& command, const std::function<bool(int)>& ownerFits) {
    eng::net::NetworkSystem& host = match->net(0);
    for (uint32_t id : host.SpawnedIds()) {
      eng::net::NetworkIdentity* identity = host.FindIdentity(id);
      if (!identity || !ownerFits(identity->connectionToClient())) continue;
      const auto& parts = identity->Behaviours();
      for (size_t p = 0; p < parts.size(); ++p) {
        const eng::net::NetTypeInfo* info = parts[p] ? parts[p]->NetInfo() : nullptr;
        for (const eng::net::CallDecl& call : info ? info->calls : std::vector<eng::net::CallDecl>{}) {
          if (call.kind == eng::net::CallKind::Command && call.name == command) {
            return Target{id, static_cast<uint8_t>(p), call.index};
          }
        }
      }
    }
    return std::nullopt;
  }
  // The command message as the wire carries it, put on device `from`'s connection to the host. A
  // layer that ran it for a non-owner would then read the (missing) arguments and count it malformed.
  void SendRaw(int from, const Target& t) {
    eng::net::Writer body;
    eng::net::WriteVarUInt(body, t.netId);
    body.WriteU8(t.part);
    body.WriteU8(t.call);
    eng::net::Writer packet;
    ASSERT_TRUE(eng::net::AppendMessage(packet, eng::net::MsgType::Command, body.Bytes()));
    eng::net::Transport* transport = match->net(from).transport();
    ASSERT_FALSE(transport->ConnectedPeers().empty());
    transport->Send(transport->ConnectedPeers().front(), eng::net::kLayerChannel, packet.Bytes(),
                    eng::net::Delivery::Reliable);
  }
};

TEST(CommandAudit, EveryRegisteredCommandHasARowInTheAuditTable) {
  const std::set<std::string> registered = RegisteredCommands();
  ASSERT_FALSE(registered.empty());
  for (const std::string& name : registered) {
    EXPECT_NE(RowFor(name), nullptr) << "the command " << name
                                     << " is not audited: add a line for it to kAudit in CommandAuditTest.cpp";
  }
  for (const AuditRow& row : kAudit) {
    EXPECT_TRUE(registered.count(row.command)) << row.command << " is in the table but no type registers it";
  }
}

TEST(CommandAudit, EveryCommandForAnObjectAnotherPlayerOwnsIsRefusedAndCounted) {
  AuditMatch bodies(Where::Body), connectors(Where::Connector);
  for (const std::string& command : RegisteredCommands()) {
    SCOPED_TRACE(command);
    const AuditRow* row = RowFor(command);
    ASSERT_NE(row, nullptr);
    AuditMatch& m = row->where == Where::Body ? bodies : connectors;
    const int victim = m.ConnectionOf(1);
    ASSERT_GT(victim, 0);
    const auto target = m.FindTarget(command, victim, m.ConnectionOf(2));
    ASSERT_TRUE(target) << "no object in the match takes " << command;
    const eng::net::LayerCounters before = m.match->net(0).counters();
    m.SendRaw(2, *target);
    m.match->StepFrames(3);
    const eng::net::LayerCounters& after = m.match->net(0).counters();
    EXPECT_EQ(after.refusedCommands, before.refusedCommands + 1);
    EXPECT_EQ(after.malformed, before.malformed) << "the layer read the arguments of a command it must refuse";
    EXPECT_TRUE(m.match->host().log().Contains("command " + command + " from connection", eng::LogLevel::Warning));
  }
}

TEST(CommandAudit, ValuesNoHonestClientSendsAreRefusedAndCounted) {
  AuditMatch bodies(Where::Body), connectors(Where::Connector);
  AuditMatch& m = bodies;
  CharacterSystem* mine = LocalCharacter(m.match->client(1));
  CharacterSystem* other = LocalCharacter(m.match->client(2));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  eng::GameObject* otherHere = m.match->net(1).FindLocalObject(other->netId());
  ASSERT_NE(otherHere, nullptr);
  Owner owner{*m.match, *mine, *otherHere, connectors.match.get()};
  for (const AuditRow& row : kAudit) {
    if (!row.bad) continue;
    SCOPED_TRACE(row.command);
    eng::net::testing::LocalMatch& where = row.where == Where::Body ? *bodies.match : *connectors.match;
    const uint64_t before = where.net(0).counters().refusedRequests;
    {
      eng::Runtime::Scope scope(where.client(1));
      row.bad(owner);
    }
    where.StepFrames(3);
    EXPECT_EQ(where.net(0).counters().refusedRequests, before + 1);
    EXPECT_TRUE(where.host().log().Contains(std::string("command ") + row.command, eng::LogLevel::Warning));
  }
}

}  // namespace
}  // namespace game::testing
