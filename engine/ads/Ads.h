#pragma once
// The advertising layer: interstitials and rewarded videos. This build has no ad network behind it;
// the stand-in plays a full-screen placeholder for a few seconds instead, and tests script what the
// network would do (ads ready, never ready, failing). Without a connection nothing ever gets ready.
//
// Events are delivered on the main thread at the start of a frame, never inside the call that caused
// them, so a handler may load or show again.
//
//   auto& ads = rt.AddModule<AdService>(rt);
//   ads.Initialize(appId);
//   auto video = ads.CreateRewarded(unitId);
//   int h = video->Subscribe([](AdEvent e, const std::string& msg) { ... });
//   video->Load();  ...  if (video->IsLoaded()) video->Show();

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/runtime/Module.h"

namespace eng {
class Runtime;
}

namespace eng::ads {

enum class AdEvent { Loaded, FailedToLoad, Opened, FailedToShow, Rewarded, Closed };
const char* AdEventName(AdEvent e);

// What the stand-in's ad network does with a load request.
enum class AdScript { Ready, NeverReady, Fail };

class AdService;

class Ad {
 public:
  using Handler = std::function<void(AdEvent, const std::string& message)>;

  const std::string& UnitId() const { return unitId_; }
  bool Rewarded() const { return rewarded_; }
  // Requests an ad with an empty request; `unitId`, when given, replaces the unit first.
  void Load(const std::string& unitId = {});
  bool IsLoaded() const { return state_ == State::Loaded; }
  bool IsShowing() const { return state_ == State::Showing; }
  // Shows a loaded ad; an ad that is not loaded answers FailedToShow.
  void Show();
  int Subscribe(Handler handler);
  void Unsubscribe(int id);

 private:
  friend class AdService;
  enum class State { Idle, Loading, Loaded, Failed, Showing };
  Ad(AdService& service, std::string unitId, bool rewarded);

  AdService& service_;
  std::string unitId_;
  bool rewarded_;
  State state_ = State::Idle;
  double until_ = 0.0;  // when a load answers or a showing ends
  bool reloadAfterShow_ = false;  // a load asked for while it showed
  std::vector<std::pair<int, Handler>> handlers_;
  int nextHandler_ = 1;
};

class AdService final : public Module {
 public:
  struct Script {
    AdScript loads = AdScript::Ready;
    bool online = true;
    bool watchToEnd = true;      // false: the viewer closes a rewarded video before its reward
    double loadSeconds = 0.5;
    double showSeconds = 3.0;    // how long the placeholder stays on the screen
    std::string failMessage = "No fill";
  };

  explicit AdService(Runtime& runtime);

  void Initialize(const std::string& appId, std::function<void()> done = {});
  bool Initialized() const { return initialized_; }
  const std::string& AppId() const { return appId_; }

  std::shared_ptr<Ad> CreateInterstitial(const std::string& unitId);
  std::shared_ptr<Ad> CreateRewarded(const std::string& unitId);
  // The one rewarded video every user of this device shares.
  Ad& SharedRewardedVideo();

  Script& script() { return script_; }
  // The ad whose placeholder covers the screen now, or none: the window draws it.
  const Ad* Showing() const;
  // Hands an event to the main thread from any thread; it is delivered at the next frame.
  void Post(std::function<void()> event);

  void BeginFrame() override;

 private:
  friend class Ad;
  double Now() const;
  void Emit(Ad& ad, AdEvent e, const std::string& message = {});
  std::shared_ptr<Ad> Make(const std::string& unitId, bool rewarded);

  Runtime& runtime_;
  Script script_;
  bool initialized_ = false;
  std::string appId_;
  std::vector<std::weak_ptr<Ad>> ads_;
  std::shared_ptr<Ad> shared_;
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace eng::ads
