#pragma once
// The engine's seeded random numbers (xorshift128). Every device seeded alike draws alike, which is
// what lets every machine cast the same pellets from one shot's seed.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class Random {
 public:
  explicit Random(uint32_t seed = 0x5eed) { InitState(seed); }
  void InitState(uint32_t seed);

  uint32_t NextU32();
  // [0, 1], both ends included.
  float value();
  // Integers: max excluded (returns min when max <= min). Floats: max included.
  int Range(int min, int max);
  float Range(float min, float max);
  glm::vec3 insideUnitSphere();
  glm::vec3 onUnitSphere();
  glm::vec2 insideUnitCircle();
  glm::quat rotation();

  struct State {
    uint32_t x, y, z, w;
  };
  State state() const { return {x_, y_, z_, w_}; }
  void SetState(const State& s);

 private:
  uint32_t x_, y_, z_, w_;
};

}  // namespace eng
