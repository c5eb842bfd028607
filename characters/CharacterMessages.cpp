// What a character says to the host and what it hears back: attack animations, interaction,
// pick-ups, chat and spawning. Every command below arrives only from the device that owns the body
// (the network layer refuses the rest); the host still checks the values it is given.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/CharacterMotor.h"
#include "characters/CharacterSeams.h"
#include "characters/CharacterSystem.h"
#include "characters/DamageSeams.h"
#include "characters/MoveBounds.h"
#include "characters/PickupClaims.h"
#include "core/Quarnel.h"
#include "engine/audio/Audio.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "items/CharacterInventory.h"
#include "items/ContainerAccess.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/WorldSpawn.h"
#include "network/ChatText.h"
#include "network/NetworkSyncObject.h"

namespace game {

namespace {

std::string Where(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

// ---- attack animation -----------------------------------------------------------------------------

void CharacterSystem::AttackAnimation(int attacktype) {
  AttackType = attacktype;
  AttackAnimation();
}

void CharacterSystem::AttackAnimation() { Command(&CharacterSystem::CmdAttackAnimation, static_cast<uint8_t>(AttackType)); }

void CharacterSystem::AttackTo(const glm::vec3& direction, int attacktype) {
  Command(&CharacterSystem::CmdattackTo, direction, static_cast<uint8_t>(attacktype));
}

void CharacterSystem::CmdAttackAnimation(uint8_t attacktype) { RpcAll(&CharacterSystem::RpcAttackAnimation, attacktype); }

void CharacterSystem::RpcAttackAnimation(uint8_t attacktype) { PlayAttackAnimation(true, attacktype); }

void CharacterSystem::CmdattackTo(glm::vec3 direction, uint8_t attacktype) { PlayAttackAnimation(true, attacktype); }

// ---- interaction ----------------------------------------------------------------------------------

void CharacterSystem::Checking(const glm::vec3& origin, const glm::vec3& direction) {
  if (rayActive) rayActive->CheckingRay(origin, direction);
}

void CharacterSystem::Interactive(const glm::vec3& origin, const glm::vec3& direction) {
  if (!IsMine) return;
  Command(&CharacterSystem::CmdInteractive, origin, direction);
  if (rayActive) rayActive->ActiveLocalRay(origin, direction, kInteractReach);
}

void CharacterSystem::Interactive(eng::GameObject& target) {
  auto* id = target.GetComponent<eng::net::NetworkIdentity>();
  if (!id || !id->spawned()) return;
  Command(&CharacterSystem::CmdDirectObjectInteractive, eng::Ref<eng::GameObject>(&target));
}

void CharacterSystem::NPCDialog(const glm::vec3& origin, const glm::vec3& direction) {
  runtime().log().Info("Dialog");
  if (IsMine && rayActive) rayActive->ActiveNPCLocal(origin, direction, kDialogReach);
}

void CharacterSystem::CmdInteractive(glm::vec3 origin, glm::vec3 direction) {
  if (!AcceptFinite("CmdInteractive", origin) || !AcceptFinite("CmdInteractive", direction)) return;
  // A ray cast from across the map would let a client pick up anything anywhere.
  const float away = DistanceFromBody(origin);
  if (away > BodySlack(kRayOriginSlack) || glm::length(direction) <= 0.0f) {
    const std::string why = "the ray does not start at the body (" + std::to_string(away) + " m from it)";
    if (FromRemoteClient()) return (void)Refuse("CmdInteractive", why);
    runtime().log().Warning("CmdInteractive refused on \"" + gameObject().name + "\": " + why);
    return;
  }
  if (rayActive) rayActive->ActiveRay(origin, direction, kInteractReach);
}

void CharacterSystem::CmdDirectObjectInteractive(eng::Ref<eng::GameObject> objectid) {
  eng::GameObject* target = objectid.Get();
  if (!target) return;
  if (glm::length(target->transform().position() - transform().position()) > kDirectReach) {
    const std::string why = "\"" + target->name + "\" is out of reach";
    if (FromRemoteClient()) return (void)Refuse("CmdDirectObjectInteractive", why);
    runtime().log().Warning("CmdDirectObjectInteractive refused on \"" + gameObject().name + "\": " + why);
    return;
  }
  target->SendMessage("Pickup", eng::Ref<eng::GameObject>(&gameObject()));
  // A world item takes "Pickup" through its own operation while it declares no message of that name.
  if (auto* item = target->GetComponent<ItemData>()) {
    if (!item->Type() || !item->Type()->FindMethod("Pickup")) item->Pickup(gameObject());
  }
}

// ---- pick-ups -------------------------------------------------------------------------------------

void CharacterSystem::PickupItemCallback(eng::Ref<ItemData> item) {
  ItemData* data = item.Get();
  if (!data || !isServer()) return;
  const int connection = OwnerConnection();
  if (connection < 0) return;  // an AI body keeps no inventory of picked-up things
  if (!PickupClaims::Of(runtime()).Claim(data->gameObject(), *this, data->ItemID)) return;  // already on its way
  Target(connection, &CharacterSystem::TargetReciveItem, data->ItemID, data->NumTag.Get(), data->Quantity.Get(),
         eng::Ref<eng::GameObject>(&data->gameObject()));
  runtime().log().Info("Pickup item " + data->ItemID + " at " + Where(data->transform().position()));
}

void CharacterSystem::TargetReciveItem(std::string itemid, int numtag, int num, eng::Ref<eng::GameObject> Itemobj) {
  CharacterInventory* inv = inventory.Get();
  ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
  ItemData* item = catalogue ? catalogue->GetItemDataByID(itemid) : nullptr;
  bool taken = false;
  if (inv && item && inv->AddItemTest(item, num)) {
    taken = static_cast<bool>(inv->AddItemByItemData(item, num, numtag, -1));
  }
  if (!taken && inv) {
    // The crosshair's detector carries the flag the button panel turns into the full notice.
    if (DetectarObjetos_Tesk* detector = inv->FPSITENS.Get()) detector->Inventaryfull = true;
  }
  if (taken) {
    if (auto* audio = runtime().GetModule<eng::Audio>(); audio && !item->SoundPickup.empty()) {
      audio->PlayClipAtPoint(item->SoundPickup, transform().position());
    }
    if (eng::GameObject* copy = Itemobj.Get()) {
      if (auto* found = copy->GetComponent<ItemData>()) found->PickedUpHere();
      // Gone from this screen at once; the host removes the world copy from every machine.
      if (!isServer()) copy->SetActive(false);
    }
  }
  Command(&CharacterSystem::CmdPickupTaken, itemid, Itemobj, taken);
}

void CharacterSystem::CmdPickupTaken(std::string itemid, eng::Ref<eng::GameObject> Itemobj, bool taken) {
  eng::GameObject* copy = PickupClaims::Of(runtime()).Settle(*this, Itemobj.Get(), itemid, taken);
  if (!copy) {
    // An honest owner answers only what the host handed it, once (an item that went away meanwhile
    // leaves nothing to match, and that is no fault of the owner's).
    if (FromRemoteClient() && Itemobj.Get()) Refuse("CmdPickupTaken", "no item \"" + itemid + "\" was handed to this body");
    return;
  }
  if (!taken) return;  // it did not fit: the item stays
  if (auto* net = runtime().GetModule<eng::net::NetworkSystem>(); net && net->isServer()) {
    net->Destroy(*copy);
  } else {
    runtime().Destroy(copy);
  }
}

void CharacterSystem::PickupItemBackpackCallback(eng::Ref<eng::GameObject> backpack) {
  eng::GameObject* bag = backpack.Get();
  auto* contents = bag ? bag->GetComponent<BackpackContents>() : nullptr;
  if (!contents || !isServer()) return;
  const int connection = OwnerConnection();
  if (connection < 0) return;
  if (!PickupClaims::Of(runtime()).Claim(*bag, *this, "", true)) return;  // its contents went out already
  Target(connection, &CharacterSystem::TargetReciveItemBackpack, contents->ContentsText());
  // Everything in it goes to this one taker (without the slot limit), so the bag goes at once: left
  // lying, it would look full to everyone else.
  DestroyEverywhere(*bag);
}

void CharacterSystem::TargetReciveItemBackpack(std::string itemdata) {
  if (CharacterInventory* inv = inventory.Get(); inv && !itemdata.empty()) inv->AddItemFromText(itemdata);
}

void CharacterSystem::PickupStockCallback(eng::Ref<eng::GameObject> stocker) {
  eng::GameObject* storage = stocker.Get();
  CharacterInventory* stock = storage ? storage->GetComponent<CharacterInventory>() : nullptr;
  CharacterInventory* own = inventory.Get();
  if (!stock || !own || !isServer()) return;
  // Linked both ways: the exchange commands move items along this link.
  own->PeerTrade = stock;
  stock->PeerTrade = own;
  const int connection = OwnerConnection();
  if (connection < 0) return;
  ContainerAccess::Of(runtime()).Open(connection, *stock);
  Target(connection, &CharacterSystem::TargetReciveStock, eng::Ref<eng::GameObject>(storage));
}

void CharacterSystem::TargetReciveStock(eng::Ref<eng::GameObject> objectid) {
  eng::GameObject* storage = objectid.Get();
  if (!storage) return;
  // The owner's half of the link, so its own exchanges know where to send.
  if (CharacterInventory* own = inventory.Get()) {
    if (auto* stock = storage->GetComponent<CharacterInventory>()) own->PeerTrade = stock;
  }
  if (auto* holder = storage->GetComponent<StockHolder>()) holder->PickUpStock(*this);
}

// ---- chat -----------------------------------------------------------------------------------------

void CharacterSystem::CmdSendMessage(std::string text) {
  // The input line holds no more than this; the name in front is the body's own, never the sender's text.
  if (text.empty() || ChatCharacters(text) > kChatMaxCharacters || text.size() > kMaxChatLength) {
    return (void)Refuse("CmdSendMessage", "a chat line of " + std::to_string(text.size()) + " bytes");
  }
  const std::string typed = CleanChatText(text);
  if (typed.empty()) {
    runtime().log().Info("CmdSendMessage: nothing left of the line without its mark-up");
    return;
  }
  RpcAll(&CharacterSystem::RpcGotMessage, ChatLine(UserName.Get(), typed));
}

void CharacterSystem::RpcGotMessage(std::string text) {
  ChatLines* log = nullptr;
  if (NetworkSyncObject* shared = NetworkObject(runtime())) log = shared->gameObject().GetComponent<ChatLines>();
  if (!log) log = runtime().FindObjectOfType<ChatLines>();
  if (log) log->AddChatLine(text);
}

// ---- spawning and position ------------------------------------------------------------------------

void CharacterSystem::CmdUpdateTransform(glm::vec3 position, float rotationY) {
  if (!AcceptFinite("CmdUpdateTransform", position) ||
      !AcceptFinite("CmdUpdateTransform", glm::vec3(rotationY, 0.0f, 0.0f))) {
    return;
  }
  if (!MoveAllowed("CmdUpdateTransform", position, false)) return;
  positionSync = position;
  rotationYSync = rotationY;
}

void CharacterSystem::CmdOnSpawned(glm::vec3 position) {
  if (!AcceptFinite("CmdOnSpawned", position)) return;
  if (!MoveAllowed("CmdOnSpawned", position, true)) return;
  Place(position);
  RpcAll(&CharacterSystem::RpcOnSpawned, position);
}

void CharacterSystem::OnStartServer() {
  startedAt_ = Now();
  startPosition_ = transform().position();
}

void CharacterSystem::OnRespawn() {
  DamageManager::OnRespawn();
  if (isServer()) respawnedAt_ = Now();
}

bool CharacterSystem::NearSpawnPoint(const glm::vec3& to) const {
  auto* spawns = runtime().FindObjectOfType<SpawnPointSource>(true);
  const std::vector<glm::vec3> points = spawns ? spawns->SpawnPoints() : std::vector<glm::vec3>{};
  // A source that cannot name its points leaves the owner's word standing (inside the world).
  if (points.empty()) return true;
  return std::any_of(points.begin(), points.end(), [&](const glm::vec3& p) { return glm::length(to - p) <= move::kSlack; });
}

bool CharacterSystem::MoveAllowed(const char* command, const glm::vec3& to, bool spawnReport) {
  if (!FromRemoteClient()) return true;
  const double now = Now();
  if (startedAt_ < 0.0) OnStartServer();
  if (transform().parent()) seatedAt_ = now;
  if (movedAt_ < 0.0) {
    movedFrom_ = startPosition_;
    movedAt_ = startedAt_;
  }
  if (!move::InsideWorld(runtime(), to)) return RefuseMove(command, "a place outside the world");

  move::Speeds speeds;
  speeds.across = TopSpeed();
  // Room for the motor's slides and pushes over the walking speed it aims at.
  speeds.across *= 1.5f * std::max(1.0f, spdMovAtkMult);
  const CharacterMotor* motor = Motor.Get();
  speeds.fall = 1.5f * std::max(motor ? motor->movement.maxFallSpeed : 20.0f, 20.0f);
  speeds.rise = speeds.across + 10.0f;  // a jump, a ladder
  if (seatedAt_ >= 0.0 && now - seatedAt_ <= move::kLatencySeconds + 2.0) {
    speeds.across = speeds.rise = speeds.fall = move::kVehicleTopSpeed;
  }

  auto accept = [&] {
    movedFrom_ = to;
    movedAt_ = now;
    return true;
  };
  // From the last accepted sample, or from where the host has the body now (it may have put it
  // somewhere itself: out of a car, back on its feet).
  if (move::WithinReach(movedFrom_, to, now - movedAt_, speeds) ||
      move::WithinReach(transform().position(), to, 0.0, speeds)) {
    return accept();
  }
  if (respawnedAt_ >= 0.0 && now - respawnedAt_ <= kRespawnJumpSeconds && NearSpawnPoint(to)) return accept();
  if (spawnReport) {
    // The record's place, once, as the body starts; the fall guard's way back to where it started.
    if (!spawnReported_ && now - startedAt_ <= kSpawnReportSeconds) {
      spawnReported_ = true;
      return accept();
    }
    if (glm::length(to - startPosition_) <= move::kSlack) return accept();
  }
  return RefuseMove(command, "a place farther from the body than it can move since its last sample");
}

bool CharacterSystem::RefuseMove(const char* command, const std::string& why) {
  Refuse(command, why);
  // The owner's copy goes back where the host has the body; once a second at most, so a stream of
  // refused samples does not become a stream of corrections.
  const double now = Now();
  if (correctedAt_ < 0.0 || now - correctedAt_ >= 1.0) {
    correctedAt_ = now;
    RpcAll(&CharacterSystem::RpcOnSpawned, movedFrom_);
    movedAt_ = now;
  }
  return false;
}

void CharacterSystem::RpcOnSpawned(glm::vec3 position) {
  if (AcceptFinite("RpcOnSpawned", position)) Place(position);
}

// ---- sounds ---------------------------------------------------------------------------------------

void CharacterSystem::PlayRandom(const std::vector<eng::AudioClipAsset>& clips) {
  eng::AudioSource* source = Audiosource.Get();
  if (!source || clips.empty()) return;
  const int pick = runtime().random().Range(0, static_cast<int>(clips.size()));
  source->PlayOneShot(clips[static_cast<size_t>(pick)], 1.0f);
}

void CharacterSystem::PlayDamageSound() { PlayRandom(DamageSound); }

void CharacterSystem::PlayIdleSound() { PlayRandom(SoundIdle); }

}  // namespace game
