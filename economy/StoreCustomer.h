#pragma once
// A player body's purchases at the shopkeeper's stores. The buyer's device asks; the host checks the
// request against its own state (the store and offer exist, the body is alive and standing at the
// store, it does not ask too fast, a car is not already owned) and answers with its own catalogue
// values, which the buyer's device then applies: it adds the item and only then takes the price from
// its wallet. Car spawn and repair are done by the host for the car's owner only.
#include <string>

#include "characters/RateGate.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class GUIItemStore;
class GuiCarStore;
class NPCStore;

class StoreCustomer : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(StoreCustomer)
  // Purchases and car services a body may ask for, one per this many seconds (with a little slack).
  static constexpr double kRequestPeriod = 0.25;

  // Owner: false when an answer is still awaited (one purchase at a time).
  bool AskItem(GUIItemStore& tile);
  bool AskCar(GuiCarStore& tile);
  void AskCarService(NPCStore& store, int car, bool repair);
  bool Waiting() const { return waiting_; }

  void CmdBuyItem(std::string store, int offer);
  void CmdBuyCar(std::string store, int offer);
  void CmdCarService(std::string store, int car, bool repair);
  void TargetItemSold(std::string store, int offer, int itemIndex, int amount, int price);
  void TargetCarSold(std::string store, int car, int price);
  void TargetNotSold(std::string store, int offer, std::string why);

  static void Describe(auto& t) {
    eng::net::Cmd(t, "CmdBuyItem", &StoreCustomer::CmdBuyItem);
    eng::net::Cmd(t, "CmdBuyCar", &StoreCustomer::CmdBuyCar);
    eng::net::Cmd(t, "CmdCarService", &StoreCustomer::CmdCarService);
    eng::net::TargetRpc(t, "TargetItemSold", &StoreCustomer::TargetItemSold);
    eng::net::TargetRpc(t, "TargetCarSold", &StoreCustomer::TargetCarSold);
    eng::net::TargetRpc(t, "TargetNotSold", &StoreCustomer::TargetNotSold);
  }

 private:
  bool Networked() const;
  // Host: the store a request names, when the request passes the checks every purchase shares.
  NPCStore* CheckedStore(const char* command, const std::string& name);
  std::string BuyerId() const;
  template <class... P, class... A>
  void Answer(void (StoreCustomer::*handler)(P...), A&&... args);

  RateGate requests_;
  bool waiting_ = false;
  eng::Ref<GUIItemStore> itemTile_;
  eng::Ref<GuiCarStore> carTile_;
};

}  // namespace game
