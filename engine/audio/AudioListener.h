#pragma once
// The ears of the device: spatial sounds are placed and attenuated relative to this object. One is
// expected; with several, the first active one counts and the module says so once.

#include "engine/scene/Types.h"

namespace eng {

class AudioListener : public Behaviour {
 public:
  VK_COMPONENT(AudioListener)
  static void Describe(auto&) {}
};

}  // namespace eng
