#include "app/GameTypes.h"

#include "app/DemoComponents.h"

namespace app {

void RegisterGameTypes() { RegisterDemoComponents(); }

void AddModules(eng::Runtime& rt, bool headless) {
  (void)rt;
  (void)headless;
}

bool WindowSupported() { return false; }

}  // namespace app
