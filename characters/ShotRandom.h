#pragma once
// The pellet pattern of one shot. Every machine that runs a shot seeds this with the shot's seed and
// draws the same numbers in the same order, so a host and its clients cast the same pellets. It is
// Knuth's subtractive generator: a 55-entry table filled from the seed, each draw subtracting two
// entries 21 apart. Kept apart from the engine's Random so a change there cannot move pellets.
#include <array>
#include <cstdint>

namespace game {

class ShotRandom {
 public:
  explicit ShotRandom(int32_t seed);
  // The next value in [0, 1).
  double Sample();
  // An integer in [min, max): min + floor(Sample() * (max - min)); min when max <= min.
  int Range(int min, int max);

 private:
  int32_t Next();

  std::array<int32_t, 56> table_{};
  int next_ = 0;
  int nextPlus_ = 21;
};

}  // namespace game
