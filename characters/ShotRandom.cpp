/*
 * Turns a seed into a repeatable stream: the constructor fills and stirs the table, Next walks two
 * cursors round it and overwrites one entry per draw, and Sample and Range scale that draw.
 */
#include "characters/ShotRandom.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace game {

namespace {

constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kSeedBase = 161803398;

}  // namespace

ShotRandom::ShotRandom(int32_t seed) {
  // |INT32_MIN| does not fit; it is folded onto the largest value instead of overflowing.
  const int32_t folded = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
  int32_t mj = kSeedBase - folded;
  table_[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so slots 1 to 54 are each filled once: 21, 42, 8 and so on. Slot
    // 0 stays unused.
    const int ii = (21 * i) % 55;
    table_[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kBig;
    mj = table_[ii];
  }
  // Four passes stir the table so nearby seeds give unrelated sequences.
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      int64_t v = static_cast<int64_t>(table_[i]) - table_[1 + (i + 30) % 55];
      if (v < 0) v += kBig;
      table_[i] = static_cast<int32_t>(v);
    }
  }
  next_ = 0;
  nextPlus_ = 21;
}

int32_t ShotRandom::Next() {
  if (++next_ >= 56) next_ = 1;
  if (++nextPlus_ >= 56) nextPlus_ = 1;
  int64_t v = static_cast<int64_t>(table_[next_]) - table_[nextPlus_];
  // Keeps the result below kBig, so Sample cannot reach 1.
  if (v == kBig) --v;
  if (v < 0) v += kBig;
  table_[next_] = static_cast<int32_t>(v);
  return static_cast<int32_t>(v);
}

double ShotRandom::Sample() { return Next() * (1.0 / kBig); }

int ShotRandom::Range(int min, int max) {
  // An empty range returns without drawing, leaving the sequence where it was.
  if (max <= min) return min;
  const int64_t span = static_cast<int64_t>(max) - min;
  return static_cast<int>(min + static_cast<int64_t>(std::floor(Sample() * static_cast<double>(span))));
}

}  // namespace game
