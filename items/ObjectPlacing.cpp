/*
 * Builds unique ids, spreads a placed object's three values from the server, and turns ObjectSpawn
 * placeholders into local copies. Both component types draw their ids from MakeUniqueObjectID.
 */
#include "items/ObjectPlacing.h"

#include <chrono>
#include <cmath>

#include "engine/net/NetworkIdentity.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Random.h"
#include "engine/scene/GameObject.h"

namespace game {

namespace {

// One generator per device, seeded once from the clock, so two ids made in one tick still differ.
struct UniqueIdDraws {
  eng::Random random;
  bool seeded = false;
};

std::string Hex32(double value) {
  // Keeps the low 32 bits: 1500000 gives 16E360, and 4294967296 wraps to 0. Running time in
  // microseconds therefore repeats after about 71 minutes, which the other two parts make up for.
  const auto rounded = static_cast<uint64_t>(std::llround(value));
  return eng::fmt::FormatHex(rounded & 0xFFFFFFFFull);
}

}  // namespace

std::string MakeUniqueObjectID(eng::Runtime& rt) {
  using namespace std::chrono;
  constexpr double kEpochOffsetSeconds = 8 * 3600;
  const double wallSeconds = duration<double>(system_clock::now().time_since_epoch()).count() - kEpochOffsetSeconds;
  const double runMicros = rt.time().realtimeSinceStartup * 1000000.0;
  auto& draws = rt.State<UniqueIdDraws>();
  if (!draws.seeded) {
    const auto ticks = static_cast<uint64_t>(steady_clock::now().time_since_epoch().count());
    // Folds the high half of the tick count into the low half before the cut to 32 bits, then
    // mixes in one draw from the shared generator.
    draws.random.InitState(static_cast<uint32_t>(ticks ^ (ticks >> 32)) ^ rt.random().NextU32());
    draws.seeded = true;
  }
  const int draw = draws.random.Range(0, 1000000000);
  return Hex32(wallSeconds) + "-" + Hex32(runMicros) + "-" + eng::fmt::FormatHex(static_cast<uint32_t>(draw));
}

void ObjectPlacing::RpcTellAllItemData(std::string itemID, std::string itemData, std::string itemUID) {
  ItemID = itemID;
  ItemData = itemData;
  ItemUID = itemUID;
  // Sent last, so receivers find all three values set.
  gameObject().SendMessage("OnPlacingReady");
}

void ObjectPlacing::OnStartServer() {
  RpcAll(&ObjectPlacing::RpcTellAllItemData, ItemID.Get(), ItemData.Get(), ItemUID.Get());
}

void ObjectSpawn::Start() {
  if (Item) {
    eng::GameObject* copy = runtime().Instantiate(Item, transform().position(), transform().rotation());
    if (copy) {
      // The copy lives on this device only: it is marked so, and never told to the network.
      if (auto* placing = copy->GetComponent<ObjectPlacing>()) placing->LocalCopy = true;
      copy->SendMessage("SetItemID", ItemID);
      copy->SendMessage("SetItemUID", ItemUID);
    }
  }
  // The placeholder goes even when Item is unset or no copy was made.
  runtime().Destroy(&gameObject());
}

}  // namespace game
