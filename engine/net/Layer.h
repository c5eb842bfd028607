#pragma once
// Entry header of the multiplayer layer: networked objects, synchronised variables, commands and
// calls, the scene handshake and the network manager, on top of the transport (Net.h).

#include "engine/net/HostMigration.h"
#include "engine/net/NetDeclarations.h"
#include "engine/net/NetTypes.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/SyncVar.h"
