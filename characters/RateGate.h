#pragma once
// The host's check that a client's repeated request (shots, item uses) keeps to the rate the item
// allows, as a bucket of credit that refills at that rate. A link holds requests back and then
// hands them over together (a lost datagram is sent again a few round trips later, and everything
// behind it waits), so the bucket holds what arrives in such a burst: an honest client that keeps
// to the rate is never refused, while one that fires faster runs the bucket dry and stays held to
// the rate over any longer time.
#include <algorithm>
#include <cmath>

namespace game {

class RateGate {
 public:
  // Requests that may arrive early in a row before the gate closes, at the least.
  static constexpr double kAllowance = 2.0;
  // How long a link may hold requests back: a hitch on either side (the host's clock is its game
  // time, which falls behind while a frame takes longer than its share), plus a few round trips
  // for a resend, at most a second and a half (a client that slows its own acknowledgements to
  // look far away gains one such burst, not a faster rate).
  static constexpr double kHeldBackSeconds = 0.5;
  static constexpr double kHeldBackRoundTrips = 4.0;
  static constexpr double kMaxHeldBackSeconds = 1.5;
  static double HeldBack(double roundTripSeconds) {
    const double trip = std::isfinite(roundTripSeconds) ? std::max(0.0, roundTripSeconds) : 0.0;
    return std::min(kMaxHeldBackSeconds, kHeldBackSeconds + kHeldBackRoundTrips * trip);
  }

  // True (and counted) when a request at `now` keeps to one per `period` seconds, over a link with
  // the given round trip.
  bool Allow(double now, double period, double roundTripSeconds = 0.0) {
    if (!(period > 0.0)) return true;
    const double capacity = std::max(kAllowance, 1.0 + HeldBack(roundTripSeconds) / period);
    credit_ = started_ ? std::min(capacity, credit_ + (now - last_) / period) : capacity;
    started_ = true;
    last_ = now;
    if (credit_ < 1.0 - 1e-9) return false;
    credit_ -= 1.0;
    return true;
  }

 private:
  bool started_ = false;
  double last_ = 0.0;
  double credit_ = 0.0;
};

}  // namespace game
