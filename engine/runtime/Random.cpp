/*
 * Draws advance one four-word state through NextU32, and the float, vector and rotation draws are
 * built on value(). Both the number of draws and their order therefore decide what follows: a
 * method that drew once more would shift each later result.
 */
#include "engine/runtime/Random.h"

#include <cmath>

namespace eng {

void Random::InitState(uint32_t seed) {
  // Spread the seed over the four words the way a linear congruential step would.
  x_ = seed;
  y_ = x_ * 1812433253u + 1u;
  z_ = y_ * 1812433253u + 1u;
  w_ = z_ * 1812433253u + 1u;
  if ((x_ | y_ | z_ | w_) == 0) w_ = 1;
}

void Random::SetState(const State& s) {
  x_ = s.x;
  y_ = s.y;
  z_ = s.z;
  w_ = s.w;
  // An all-zero state would yield zeros forever.
  if ((x_ | y_ | z_ | w_) == 0) w_ = 1;
}

uint32_t Random::NextU32() {
  uint32_t t = x_ ^ (x_ << 11);
  x_ = y_;
  y_ = z_;
  z_ = w_;
  w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
  return w_;
}

float Random::value() { return static_cast<float>(NextU32() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

int Random::Range(int min, int max) {
  // An empty range returns without a draw, so the sequence does not move.
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

float Random::Range(float min, float max) {
  float t = value();
  return min + (max - min) * t;
}

glm::vec3 Random::insideUnitSphere() {
  glm::vec3 dir = onUnitSphere();
  // Volume grows with the cube of the radius, so the cube root spreads points evenly instead of
  // crowding the centre.
  return dir * std::cbrt(value());
}

glm::vec3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec2 Random::insideUnitCircle() {
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(value());
  return {r * std::cos(a), r * std::sin(a)};
}

glm::quat Random::rotation() {
  float u1 = value(), u2 = Range(0.0f, 6.2831853f), u3 = Range(0.0f, 6.2831853f);
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return glm::normalize(glm::quat(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace eng
