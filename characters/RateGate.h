#pragma once
// The host's check that a client's repeated request (shots, item uses) keeps to the rate the item
// allows. A small allowance of early requests absorbs network jitter: an honest client that fires
// exactly on time is never refused, while one that fires faster runs the allowance dry.
#include <algorithm>

namespace game {

class RateGate {
 public:
  // Requests that may arrive early in a row before the gate closes.
  static constexpr double kAllowance = 2.0;

  // True (and counted) when a request at `now` keeps to one per `period` seconds.
  bool Allow(double now, double period) {
    if (!(period > 0.0)) return true;
    if (started_) credit_ = std::min(kAllowance, credit_ + (now - last_) / period);
    started_ = true;
    last_ = now;
    if (credit_ < 1.0 - 1e-9) return false;
    credit_ -= 1.0;
    return true;
  }

 private:
  bool started_ = false;
  double last_ = 0.0;
  double credit_ = kAllowance;
};

}  // namespace game
