/*
 * Asks the online services for the time, one request at a time, and passes on whether anything
 * answered. BeginFrame sends the request, and its reply reaches Answered, which permits the next
 * one and updates the advertising script.
 */
#include "economy/AdOnlineCheck.h"

#include "engine/ads/Ads.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/ServicesClient.h"

namespace game {

void AdOnlineCheck::BeginFrame() {
  auto* services = rt_.GetModule<eng::services::ServicesClient>();
  if (!services || asking_) return;
  const double now = rt_.time().time;
  // Counted from the sending, not the reply; the first check goes out without waiting.
  if (askedOnce_ && now - askedAt_ < kCheckSeconds) return;
  asking_ = true;
  askedOnce_ = true;
  askedAt_ = now;
  // Shutdown releases the flag, so a late reply returns before it touches this object.
  std::weak_ptr<bool> alive = alive_;
  services->UtcNow([this, alive](const eng::services::ServicesReply<eng::fmt::DateTime>& reply) {
    if (alive.expired()) return;
    // Any answer, even a refusal, means the network is there; status 0 means nothing answered.
    Answered(reply.status != 0);
  });
}

void AdOnlineCheck::Answered(bool reached) {
  asking_ = false;
  ++checks_;
  if (reached != online_) {
    rt_.log().Info(reached ? "advertising: online again" : "advertising: offline, no advertisement gets ready");
  }
  online_ = reached;
  if (auto* ads = rt_.GetModule<eng::ads::AdService>()) ads->script().online = reached;
}

}  // namespace game
