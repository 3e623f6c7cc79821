#pragma once
// CRC-32 (the polynomial of zip and PNG) over a file's bytes: a save carries it, so that a file
// damaged on the disk is refused rather than loaded as another game.
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
