#pragma once
// Entry header of the online services: matchmaking and the time service, their HTTP server (run by
// the `varnoketh-services` executable or in-process), and the game's non-blocking client module.

#include "engine/services/EmbeddedServices.h"
#include "engine/services/MatchRegistry.h"
#include "engine/services/ServicesClient.h"
#include "engine/services/ServicesServer.h"
#include "engine/services/WebRequest.h"
