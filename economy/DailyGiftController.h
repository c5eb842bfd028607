#pragma once
// The five-day gift of the menu: 10, 20, 30, 50 and 100 gold, one gift per calendar day; a missed day
// starts the cycle again. The day can come from the time service, so a device's clock set forward
// does not open tomorrow's gift.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Format.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng::services {
class WebRequest;
}

namespace game {

class DailyGiftItem;

class DailyGiftController : public eng::Behaviour {
 public:
  VK_COMPONENT(DailyGiftController)
  static constexpr const char* kDaysKey = "DaysCount";
  static constexpr const char* kLastKey = "LastGiftDateTime";
  static constexpr int kGifts[] = {10, 20, 30, 50, 100};

  eng::Ref<eng::AudioSource> Audio;
  eng::AudioClipAsset Clipe;
  eng::Ref<eng::GameObject> GoldUpdate, GoldUpdateLoja;  // gold displays, told "Updategold"
  bool LockeInActiveGifts = false;
  bool UseOnlineTime = false;
  bool ChangeDayName = true;
  bool ChangeGiftInfo = true;
  int DaysCount = 0;
  int MaxDayCount = 5;
  std::optional<eng::fmt::DateTime> LastGiftDateTime;
  bool CanUserGetGift = false;
  std::function<void(int)> OnUserWantGift;
  std::vector<DailyGiftItem*> items;
  eng::Ref<eng::GameObject> NoInternetMessage;
  // The time service ("http://host:port/utc/now"); empty: the game's own services.
  std::string OnlineTimeUrl;
  float OnlineTimeTimeout = 5.0f;  // seconds of game time before the service counts as down
  std::vector<std::string> dayNames, giftInfos;
  // The device's local date and time; tests replace it.
  std::function<eng::fmt::DateTime()> localNow;

  void GetGift();
  // True once today's state is known (at once, or when the time service answered or timed out).
  bool Decided() const { return decided_; }
  // The request to the time service while one is out (tests wait on it).
  eng::services::WebRequest* PendingRequest() const { return request_.get(); }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Audio", &DailyGiftController::Audio);
    t.Field("Clipe", &DailyGiftController::Clipe);
    t.Field("GoldUpdate", &DailyGiftController::GoldUpdate);
    t.Field("GoldUpdateLoja", &DailyGiftController::GoldUpdateLoja);
    t.Field("LockeInActiveGifts", &DailyGiftController::LockeInActiveGifts);
    t.Field("UseOnlineTime", &DailyGiftController::UseOnlineTime);
    t.Field("ChangeDayName", &DailyGiftController::ChangeDayName);
    t.Field("ChangeGiftInfo", &DailyGiftController::ChangeGiftInfo);
    t.Field("NoInternetMessage", &DailyGiftController::NoInternetMessage);
    t.Field("OnlineTimeUrl", &DailyGiftController::OnlineTimeUrl);
    t.Field("OnlineTimeTimeout", &DailyGiftController::OnlineTimeTimeout);
    t.Method("GetGift", &DailyGiftController::GetGift);
  }

 private:
  void Decide(const eng::fmt::DateTime& now);
  void NoInternet();
  void RefreshTiles();
  void PayGift(int day);
  eng::fmt::DateTime LocalNow() const;
  std::string TimeServiceUrl() const;

  std::shared_ptr<eng::services::WebRequest> request_;
  double requestedAt_ = 0.0;
  bool decided_ = false;
  eng::fmt::DateTime now_;  // the time today's decision was made with; a claim is dated with it
};

}  // namespace game
