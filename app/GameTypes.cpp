#include "app/GameTypes.h"

#include "app/DemoComponents.h"
#include "app/SettingsPanel.h"
#include "core/GameTypeRegistration.h"
#include "economy/AdOnlineCheck.h"
#include "engine/ads/Ads.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Render.h"
#include "engine/services/ServicesClient.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

namespace app {

void RegisterGameTypes() {
  game::RegisterGameTypes();
  RegisterDemoComponents();
  eng::RegisterType<SettingsPanel>();
}

void AddModules(eng::Runtime& rt, bool headless, const std::string& servicesAddress) {
  (void)headless;  // headless devices keep every model; only the window front end is left out
  // Order is the order of each frame's module calls: input and the network's receive come first.
  rt.AddModule<eng::Input>(rt);
  rt.AddModule<eng::net::NetworkSystem>(rt);
  rt.AddModule<eng::services::ServicesClient>(rt, eng::services::ServicesClient::Options{servicesAddress});
  rt.AddModule<eng::PhysicsWorld>(rt);
  rt.AddModule<eng::Navigation>(rt);
  rt.AddModule<eng::Audio>(rt);
  rt.AddModule<eng::ui::Gui>(rt);
  rt.AddModule<eng::ads::AdService>(rt);
  rt.AddModule<game::AdOnlineCheck>(rt);
}

}  // namespace app
