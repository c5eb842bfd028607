/*
 * Builds one line of text from the vehicle, its speed and its fuel, and draws it near the bottom
 * of the screen while this device's player sits in a seat.
 */
#include "vehicles/CarDashboard.h"

#include <cmath>

#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"
#include "vehicles/CarControl.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/PlayerCarLink.h"
#include "vehicles/Seat.h"
#include "vehicles/Vehicle.h"

namespace game {

std::string CarDashboard::Line() const {
  auto* vehicle = gameObject().GetComponent<Vehicle>();
  if (!vehicle) return {};
  bool mine = false;
  for (const auto& seat : vehicle->Seats) {
    CharacterDriver* p = seat ? seat->passenger.Get() : nullptr;
    // A seat counts only when both its passenger and its player id are set; any seat will do, not
    // just the driver's.
    if (p && seat->PassengerID != -1 && p->character && p->character->IsMine) mine = true;
  }
  if (!mine) return {};
  std::string line = vehicle->VehicleName;
  if (auto* link = gameObject().GetComponent<PlayerCarLink>()) {
    // The factor turns metres per second into km/h, so 20 shows as 72. A car without a
    // PlayerCarLink simply leaves this part out.
    line += "   " + std::to_string(static_cast<int>(std::lround(link->CurrentSpeed() * 3.6f))) + " km/h";
  }
  if (auto* control = gameObject().GetComponent<CarControl>(); control && control->FuelMax > 0.0f) {
    const float share = control->Fuel.Get() / control->FuelMax * 100.0f;
    line += "   Fuel " + std::to_string(static_cast<int>(std::lround(share))) + "%";
  }
  return line + "   " + LeaveHint;
}

void CarDashboard::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  const std::string line = Line();
  if (line.empty()) return;
  eng::ui::GuiStyle style;
  style.fontSize = 24;
  style.alignment = eng::ui::TextAnchor::MiddleCenter;
  style.textColor = eng::Color{1.0f, 0.92f, 0.4f, 1.0f};
  const float w = static_cast<float>(gui->ScreenWidth());
  const float h = static_cast<float>(gui->ScreenHeight());
  // Centred across and 70 above the bottom edge: on a 1920 by 1080 screen the box starts at 640,
  // 1010.
  gui->Label({w * 0.5f - 320.0f, h - 70.0f, 640.0f, 40.0f}, line, style);
}

}  // namespace game
