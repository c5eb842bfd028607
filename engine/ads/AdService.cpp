/*
 * Acts out an ad network against the frame clock: an Ad is a small state machine, and its timed
 * steps are taken by AdService::BeginFrame rather than by the calls made on it. Load and Show set
 * a state and a deadline in until_, and BeginFrame moves the ad on once the frame time reaches
 * that deadline. Events pass through Emit and Post into a mutex-guarded queue, which BeginFrame
 * drains last. The ads_ list holds weak references, so an ad lives only while something outside
 * that list owns it.
 */
#include "engine/ads/Ads.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace eng::ads {

const char* AdEventName(AdEvent e) {
  switch (e) {
    case AdEvent::Loaded: return "loaded";
    case AdEvent::FailedToLoad: return "failed to load";
    case AdEvent::Opened: return "opened";
    case AdEvent::FailedToShow: return "failed to show";
    case AdEvent::Rewarded: return "rewarded";
    case AdEvent::Closed: return "closed";
  }
  return "?";
}

Ad::Ad(AdService& service, std::string unitId, bool rewarded)
    : service_(service), unitId_(std::move(unitId)), rewarded_(rewarded) {}

void Ad::Load(const std::string& unitId) {
  if (!unitId.empty()) unitId_ = unitId;
  if (state_ == State::Showing) {
    reloadAfterShow_ = true;
    return;
  }
  if (state_ == State::Loaded || state_ == State::Loading) return;
  state_ = State::Loading;
  // With loadSeconds at 0.5, a load asked for at time 10.0 is answered by the first frame at or
  // past 10.5.
  until_ = service_.Now() + service_.script_.loadSeconds;
}

void Ad::Show() {
  if (state_ != State::Loaded) {
    service_.Emit(*this, AdEvent::FailedToShow, "Ad is not ready");
    return;
  }
  state_ = State::Showing;
  until_ = service_.Now() + service_.script_.showSeconds;
  service_.Emit(*this, AdEvent::Opened);
}

int Ad::Subscribe(Handler handler) {
  // Ids count up from 1 and are not reused, so a stale id given to Unsubscribe removes nothing.
  handlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void Ad::Unsubscribe(int id) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                  handlers_.end());
}

AdService::AdService(Runtime& runtime) : runtime_(runtime) {}

double AdService::Now() const { return runtime_.time().time; }

void AdService::Initialize(const std::string& appId, std::function<void()> done) {
  initialized_ = true;
  appId_ = appId;
  if (done) Post(std::move(done));
}

std::shared_ptr<Ad> AdService::Make(const std::string& unitId, bool rewarded) {
  // Ad's constructor is private and open to this friend class only, so std::make_shared could not
  // call it.
  std::shared_ptr<Ad> ad(new Ad(*this, unitId, rewarded));
  ads_.push_back(ad);
  return ad;
}

std::shared_ptr<Ad> AdService::CreateInterstitial(const std::string& unitId) { return Make(unitId, false); }
std::shared_ptr<Ad> AdService::CreateRewarded(const std::string& unitId) { return Make(unitId, true); }

Ad& AdService::SharedRewardedVideo() {
  // shared_ is the strong reference that keeps this ad alive between calls; the caller names its
  // unit through Load.
  if (!shared_) shared_ = Make({}, true);
  return *shared_;
}

const Ad* AdService::Showing() const {
  for (const auto& weak : ads_) {
    // The lock ends on return, so the raw pointer is valid only while an owner still holds the ad.
    if (auto ad = weak.lock(); ad && ad->IsShowing()) return ad.get();
  }
  return nullptr;
}

void AdService::Post(std::function<void()> event) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(event));
}

// The event is queued, not run: the caller's frame goes on undisturbed and handlers see it next frame.
void AdService::Emit(Ad& ad, AdEvent e, const std::string& message) {
  // The queued event carries a weak reference, so it does not keep the ad alive and is dropped if
  // the ad is gone by delivery.
  std::weak_ptr<Ad> target;
  for (const auto& weak : ads_) {
    if (auto a = weak.lock(); a.get() == &ad) target = weak;
  }
  Post([target, e, message] {
    auto a = target.lock();
    if (!a) return;
    // A handler may unsubscribe itself or others while this runs.
    auto handlers = a->handlers_;
    for (auto& h : handlers) {
      const bool still = std::any_of(a->handlers_.begin(), a->handlers_.end(),
                                     [&](const auto& live) { return live.first == h.first; });
      if (still) h.second(e, message);
    }
  });
}

void AdService::BeginFrame() {
  const double now = Now();
  ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const auto& w) { return w.expired(); }), ads_.end());
  for (const auto& weak : std::vector<std::weak_ptr<Ad>>(ads_)) {
    auto ad = weak.lock();
    if (!ad || now < ad->until_) continue;
    if (ad->state_ == Ad::State::Loading) {
      // Offline overrides the script. The ad stays in Loading with its deadline passed, so each
      // frame asks again and it can still resolve once online turns true.
      const AdScript outcome = script_.online ? script_.loads : AdScript::NeverReady;
      if (outcome == AdScript::Ready) {
        ad->state_ = Ad::State::Loaded;
        Emit(*ad, AdEvent::Loaded);
      } else if (outcome == AdScript::Fail) {
        ad->state_ = Ad::State::Failed;
        Emit(*ad, AdEvent::FailedToLoad, script_.failMessage);
      }  // never ready: it keeps loading
    } else if (ad->state_ == Ad::State::Showing) {
      // Idle has to be set before Load runs, or Load would see Showing and merely set the flag
      // again.
      ad->state_ = Ad::State::Idle;
      if (ad->reloadAfterShow_) {
        ad->reloadAfterShow_ = false;
        ad->Load();
      }
      if (ad->rewarded_ && script_.watchToEnd) Emit(*ad, AdEvent::Rewarded);
      Emit(*ad, AdEvent::Closed);
    }
  }
  std::vector<std::function<void()>> events;
  {
    // The lock is released before the events run, because a handler that calls Show posts again
    // and would lock the same mutex twice. What a handler posts waits for the next frame, while
    // events emitted by the loop above run in this one.
    std::lock_guard<std::mutex> lock(mutex_);
    events.swap(posted_);
  }
  for (auto& e : events) e();
}

}  // namespace eng::ads
