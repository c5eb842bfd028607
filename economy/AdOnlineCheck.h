#pragma once
// Tells the advertising layer whether this device is online: it asks the online services for the
// time now and then, and while they cannot be reached no advertisement ever gets ready.
//
//   rt.AddModule<AdOnlineCheck>(rt);  // after the services client and the advertising layer
#include <memory>

#include "engine/runtime/Module.h"

namespace eng {
class Runtime;
}

namespace game {

class AdOnlineCheck final : public eng::Module {
 public:
  static constexpr double kCheckSeconds = 30.0;

  explicit AdOnlineCheck(eng::Runtime& rt) : rt_(rt) {}

  // The last answer: true until a check fails to reach the services.
  bool Online() const { return online_; }
  int Checks() const { return checks_; }

  void BeginFrame() override;
  void Shutdown() override { alive_.reset(); }

 private:
  void Answered(bool reached);

  eng::Runtime& rt_;
  bool online_ = true;
  bool asking_ = false;
  bool askedOnce_ = false;
  double askedAt_ = 0.0;
  int checks_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the services' answer may outlive us
};

}  // namespace game
