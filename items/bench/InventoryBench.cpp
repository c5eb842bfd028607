// The per-frame cost of character inventories: every frame each inventory renumbers its slots and checks
// whether its worn equipment must be published or applied. Measured against a plain loop that only
// renumbers the same slots, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "items/tests/ItemWorld.h"

namespace {

using game::testing::ItemWorld;
constexpr int kInventories = 100;
constexpr int kSlots = 30;

struct Bench {
  ItemWorld world;
  std::vector<game::CharacterInventory*> inventories;
  Bench() {
    for (int i = 0; i < kInventories; ++i) {
      game::CharacterInventory& inv = world.MakeSurvivor();
      inv.Limited = false;
      for (int s = 0; s < kSlots; ++s) inv.AddItemByItemDataNoLimit(world.Item(game::testing::kRifle), 1, s, -1);
      inventories.push_back(&inv);
    }
    world.Step();
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void PlainRenumber(std::vector<game::CharacterInventory*>& inventories) {
  for (auto* inv : inventories) {
    for (size_t i = 0; i < inv->Items.size(); ++i) inv->Items[i]->InventoryIndex = static_cast<int>(i);
  }
}

void BM_PlainRenumber(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    PlainRenumber(b.inventories);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainRenumber);

void BM_InventoryUpkeep(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    for (auto* inv : b.inventories) inv->Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InventoryUpkeep);

// Both in one run, so the ratio compares like with like.
void BM_UpkeepRatio(benchmark::State& state) {
  Bench& b = Shared();
  double plain = 0, upkeep = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    PlainRenumber(b.inventories);
    auto t1 = std::chrono::steady_clock::now();
    for (auto* inv : b.inventories) inv->Update();
    auto t2 = std::chrono::steady_clock::now();
    plain += std::chrono::duration<double, std::micro>(t1 - t0).count();
    upkeep += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["plain_us"] = plain / state.iterations();
  state.counters["upkeep_us"] = upkeep / state.iterations();
  state.counters["ratio"] = upkeep / plain;
}
BENCHMARK(BM_UpkeepRatio);

}  // namespace

BENCHMARK_MAIN();
