/*
 * Hands the networking components, from the connection objects to the score and popup screens, to
 * the engine's type registry in one pass. It keeps no state and returns nothing. RegisterType is
 * instantiated for the class named in its call, so that class must be fully defined at this point,
 * which is why the headers are included here. A new component that scenes should name needs both
 * its header above and a call below.
 */
#include "network/NetworkTypes.h"

#include "engine/scene/Types.h"
#include "network/ChatLog.h"
#include "network/ConnectingEvent.h"
#include "network/ConnectionInfo.h"
#include "network/DeathMatchMod.h"
#include "network/KillFeed.h"
#include "network/DayNightCycle.h"
#include "network/EnvironmentManager.h"
#include "network/GUIGameRoom.h"
#include "network/GUIGameRoomLoader.h"
#include "network/GameNetwork.h"
#include "network/HostMigrationManager.h"
#include "network/NetworkSyncObject.h"
#include "network/NetworkTracer.h"
#include "network/PlayerConnector.h"
#include "network/PlayerManager.h"
#include "network/PlayerSpawner.h"
#include "network/PlayersManager.h"
#include "network/PopUpInfo.h"
#include "network/PopUpPassword.h"
#include "network/Popup.h"
#include "network/ScoreManager.h"
#include "network/Scoreboard.h"
#include "network/SpectreCamera.h"

namespace game {

// Scenes find these types through the registry, so this has to run before a scene that names one
// of them is loaded.
void RegisterNetworkTypes() {
  eng::RegisterType<GameNetwork>();
  eng::RegisterType<NetworkSyncObject>();
  eng::RegisterType<Popup>();
  eng::RegisterType<PopUpInfo>();
  eng::RegisterType<PopUpPassword>();
  eng::RegisterType<GUIGameRoomLoader>();
  eng::RegisterType<GUIGameRoom>();
  eng::RegisterType<ConnectionInfo>();
  eng::RegisterType<ConnectingEvent>();
  eng::RegisterType<PlayerConnector>();
  eng::RegisterType<PlayerManager>();
  eng::RegisterType<PlayerSpawner>();
  eng::RegisterType<SpectreCamera>();
  eng::RegisterType<ChatLog>();
  eng::RegisterType<DayNightCycle>();
  eng::RegisterType<EnvironmentManager>();
  eng::RegisterType<HostMigrationManager>();
  // The two meters are separate components with their own counters and timers, so each needs its
  // own entry.
  eng::RegisterType<NetworkTracer>();
  eng::RegisterType<NetworkTracerLog>();
  eng::RegisterType<PlayersManager>();
  eng::RegisterType<ScoreManager>();
  eng::RegisterType<GUIKillBadgeManager>();
  eng::RegisterType<GUIKillBadge>();
  eng::RegisterType<GUIScoreBarLoader>();
  eng::RegisterType<GUIScoreBar>();
  eng::RegisterType<GUITeamBar>();
  eng::RegisterType<ScoreboardSwitch>();
  eng::RegisterType<DeathMatchMod>();
}

}  // namespace game
