/*
 * Decides once per Start whether today's gift can be claimed, then pays it on request. Start
 * restores the day index and last claim date from the store and decides at once with the local
 * clock, or sends a web request that Update polls until it answers or times out. Both ways end in
 * Decide or NoInternet, which set CanUserGetGift and redraw the tiles. GetGift alone writes the
 * progress back, so an index reset while deciding stays in memory until a claim.
 */
#include "economy/DailyGiftController.h"

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "economy/DailyGiftItem.h"
#include "economy/GoldWallet.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ServicesClient.h"
#include "engine/services/WebRequest.h"
#include "engine/store/KeyValueStore.h"

namespace game {
namespace {

// The stored date of the last claim: the calendar date alone, in a form no language setting changes.
constexpr const char* kDatePattern = "yyyy-MM-dd";

// The time service answers {"utc": ..., "unixMillis": ...}; the calendar day is the device's local one.
std::optional<eng::fmt::DateTime> ParseServiceTime(const std::string& body) {
  // Parsing without exceptions: malformed JSON gives a discarded value, which is no object, so the
  // body is tried as plain ISO text below.
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_object()) {
    auto ms = answer.find("unixMillis");
    if (ms != answer.end() && ms->is_number_integer()) {
      const int64_t millis = ms->get<int64_t>();
      // Rounds down to whole seconds before the epoch too: -1 becomes (-1 - 999) / 1000 = -1,
      // where plain division would give 0.
      return eng::fmt::DateTime::Local(static_cast<std::time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000));
    }
    auto utc = answer.find("utc");
    if (utc != answer.end() && utc->is_string()) return eng::fmt::ParseIsoDateTime(utc->get<std::string>());
    return std::nullopt;
  }
  return eng::fmt::ParseIsoDateTime(eng::fmt::Trim(body));
}

}  // namespace

eng::fmt::DateTime DailyGiftController::LocalNow() const {
  return localNow ? localNow() : eng::fmt::DateTime::Local(std::time(nullptr));
}

std::string DailyGiftController::TimeServiceUrl() const {
  if (!OnlineTimeUrl.empty()) return OnlineTimeUrl;
  auto* services = runtime().GetModule<eng::services::ServicesClient>();
  if (!services) return {};
  const std::string& address = services->Address();
  return (address.rfind("http://", 0) == 0 ? address : "http://" + address) + "/utc/now";
}

void DailyGiftController::Start() {
  items.clear();
  for (DailyGiftItem* tile : gameObject().GetComponentsInChildren<DailyGiftItem>(false)) {
    // A tile's place in this list is its day index, so the controller's own object must not take a
    // slot.
    if (&tile->gameObject() != &gameObject()) items.push_back(tile);
  }
  OnUserWantGift = [this](int day) { PayGift(day); };
  dayNames = {"Day 1", "Day 2", "Day 3", "Day 4", "Day 5"};
  giftInfos = {"10 GOLDS", "20 GOLDS", "30 GOLDS", "50 GOLDS", "100 GOLDS"};
  MaxDayCount = 5;

  eng::KeyValueStore& store = runtime().store();
  // Whatever the store holds, the index stays inside the cycle.
  DaysCount = std::clamp(store.GetInt(kDaysKey, 0), 0, MaxDayCount - 1);
  LastGiftDateTime.reset();
  if (store.HasKey(kLastKey)) {
    LastGiftDateTime = eng::fmt::ParseIsoDateTime(store.GetString(kLastKey));
    if (!LastGiftDateTime) runtime().log().Warning("daily gift: unreadable last claim date, counted as never");
  }
  decided_ = false;
  if (!UseOnlineTime) {
    Decide(LocalNow());
    return;
  }
  const std::string url = TimeServiceUrl();
  if (url.empty()) {
    NoInternet();
    return;
  }
  requestedAt_ = runtime().time().time;
  request_ = eng::services::WebRequest::Get(url, OnlineTimeTimeout);
}

void DailyGiftController::Update() {
  if (decided_ || !request_) return;
  if (!request_->done()) {
    if (runtime().time().time - requestedAt_ > OnlineTimeTimeout) {
      runtime().log().Warning("daily gift: the time service did not answer in time");
      request_.reset();
      NoInternet();
    }
    return;
  }
  auto request = std::move(request_);
  std::optional<eng::fmt::DateTime> served;
  if (request->error().empty() && !request->body().empty()) served = ParseServiceTime(request->body());
  if (!served) {
    runtime().log().Warning("daily gift: no time from the time service" +
                            (request->error().empty() ? std::string() : ": " + request->error()));
    NoInternet();
    return;
  }
  if (eng::GameObject* panel = NoInternetMessage.Get()) panel->SetActive(false);
  Decide(*served);
}

// Locks every tile: no index is below 0 and nothing is claimable. The stored index is left alone,
// so the next Start can pick the streak up again.
void DailyGiftController::NoInternet() {
  if (eng::GameObject* panel = NoInternetMessage.Get()) panel->SetActive(true);
  DaysCount = 0;
  CanUserGetGift = false;
  decided_ = true;
  RefreshTiles();
}

// Compares whole calendar days. With today as day 100, a last claim on 99 keeps the index, 100 or
// later blocks the claim, and 98 or none restarts at index 0.
void DailyGiftController::Decide(const eng::fmt::DateTime& now) {
  now_ = now;
  const int64_t today = now.DaysSinceEpoch();
  if (LastGiftDateTime && LastGiftDateTime->DaysSinceEpoch() == today - 1) {
    CanUserGetGift = true;  // the streak goes on
  } else if (LastGiftDateTime && LastGiftDateTime->DaysSinceEpoch() >= today) {
    CanUserGetGift = false;  // claimed today, or on a date still to come (a clock set back)
  } else {
    DaysCount = 0;
    CanUserGetGift = true;
  }
  decided_ = true;
  RefreshTiles();
}

void DailyGiftController::GetGift() {
  if (CanUserGetGift) {
    // Called before the index moves on, since the callback pays for the day it is given; after
    // index 4 the cycle wraps to 0.
    if (OnUserWantGift) OnUserWantGift(DaysCount);
    DaysCount = DaysCount + 1 >= MaxDayCount ? 0 : DaysCount + 1;
    // Dated with the time of the decision, not of the click, so a menu left open past midnight
    // still claims for the day it was decided on.
    LastGiftDateTime = now_;
    CanUserGetGift = false;
    eng::KeyValueStore& store = runtime().store();
    store.SetInt(kDaysKey, DaysCount);
    store.SetString(kLastKey, eng::fmt::FormatDateTime(now_, kDatePattern));
  }
  RefreshTiles();
}

void DailyGiftController::RefreshTiles() {
  for (size_t i = 0; i < items.size(); ++i) {
    const int index = static_cast<int>(i);
    // With DaysCount 2 and a gift open, tiles 0 and 1 are claimed, 2 is claimable, 3 and 4 are
    // locked; the claim makes DaysCount 3, which turns tile 2 to claimed.
    const int status = index == DaysCount && CanUserGetGift ? DailyGiftItem::kClaimable
                       : index < DaysCount                  ? DailyGiftItem::kClaimed
                                                            : DailyGiftItem::kLocked;
    const bool named = ChangeDayName;
    items[i]->SetInfo(this, named && i < dayNames.size() ? dayNames[i] : std::string(),
                      named && i < giftInfos.size() ? giftInfos[i] : std::string(), status);
  }
}

void DailyGiftController::PayGift(int day) {
  // OnUserWantGift and MaxDayCount are public, so the index is checked against the table itself.
  if (day < 0 || day >= static_cast<int>(std::size(kGifts))) return;
  if (day == 0) runtime().log().Info("User get 10 GOLD");
  if (day == 1) runtime().log().Info("User get 20 GOLD");
  EarnGold(runtime().store(), kGifts[day]);
  for (eng::GameObject* display : {GoldUpdate.Get(), GoldUpdateLoja.Get()}) {
    if (display) display->SendMessage("Updategold");
  }
  if (eng::AudioSource* audio = Audio.Get()) audio->PlayOneShot(Clipe);
}

}  // namespace game
