#pragma once
// One day's tile of the daily gift panel: its day and gift texts and which of its panels show.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"

namespace game {

class DailyGiftController;

class DailyGiftItem : public eng::Behaviour {
 public:
  VK_COMPONENT(DailyGiftItem)
  enum Status { kLocked = 0, kClaimable = 1, kClaimed = 2 };

  DailyGiftController* controller = nullptr;
  eng::Ref<eng::ui::Text> day, giftInfo;
  eng::Ref<eng::GameObject> GiftedPanel, GiftedText, GetGiftButton, LockedPanel;
  bool UseLockedPanel = false;
  int status = kLocked;  // as last shown

  void SetInfo(DailyGiftController* owner, const std::string& dayText, const std::string& gift, int newStatus);
  // The claim button.
  void OnClickGetGift();

  static void Describe(auto& t) {
    t.Field("day", &DailyGiftItem::day);
    t.Field("giftInfo", &DailyGiftItem::giftInfo);
    t.Field("GiftedPanel", &DailyGiftItem::GiftedPanel);
    t.Field("GiftedText", &DailyGiftItem::GiftedText);
    t.Field("GetGiftButton", &DailyGiftItem::GetGiftButton);
    t.Field("LockedPanel", &DailyGiftItem::LockedPanel);
    t.Method("OnClickGetGift", &DailyGiftItem::OnClickGetGift);
  }
};

}  // namespace game
