// Which resource pack is in use, for the platform's own caches of what it
// decoded from one. Internal to the platform.
#pragma once

#include <cstdint>

// Changes whenever another pack comes into use: what was decoded from the
// one before (and the addresses handed out into it) is gone.
uint64_t ResourcePackGeneration();
