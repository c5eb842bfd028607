#include "economy/EconomyTypes.h"

#include "economy/LinkActive.h"
#include "economy/Moregames.h"
#include "economy/RateSystem.h"
#include "engine/scene/Types.h"

namespace game {

void RegisterEconomyTypes() {
  eng::RegisterType<RateSystem>();
  eng::RegisterType<Moregames>();
  eng::RegisterType<LinkActive>();
}

}  // namespace game
