#pragma once
// The archive container that files are read from (0: plain files). The display module opens
// and switches containers; the ini cache, the finders and the game's loaders read through it.
#include <cstdint>

uint32_t GetCurrentArchive();
// Only the display module calls this, when it opens, switches or releases a container.
void SetCurrentArchiveHandle(uint32_t container);
