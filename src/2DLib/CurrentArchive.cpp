/*
 * Keeps one container handle for the whole program, 0 at the start.
 */
#include "2DLib/CurrentArchive.h"

namespace {
uint32_t g_CurrentArchive = 0;
} // namespace

uint32_t GetCurrentArchive() {
    return g_CurrentArchive;
}

void SetCurrentArchiveHandle(uint32_t container) {
    g_CurrentArchive = container;
}
