/*
 * Each frame the host publishes its cycle's Timer in dayTimeSync, and other devices set their own
 * cycle to that value when it differs.
 */
#include "network/EnvironmentManager.h"

#include "engine/runtime/Runtime.h"
#include "network/DayNightCycle.h"

namespace game {

void EnvironmentManager::Update() {
  if (!dayNight) dayNight = runtime().FindObjectOfType<DayNightCycle>();
  DayNightCycle* cycle = dayNight.Get();
  if (!cycle) return;
  if (isServer()) {
    dayTimeSync = cycle->Timer;
  } else if (cycle->Timer != dayTimeSync.Get()) {
    cycle->SetTimeOfDay(dayTimeSync.Get());
  }
}

}  // namespace game
