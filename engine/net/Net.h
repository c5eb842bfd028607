#pragma once
// Entry header of the network transport module.

#include "engine/net/EnetTransport.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/Message.h"
#include "engine/net/Transport.h"
