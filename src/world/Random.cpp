/*
 * Steps the generator with a wrapping 32-bit multiply-add, then rotates right one bit.
 */
#include "world/Random.h"

uint32_t CRandom::Next() {
    uint32_t x = state * 3141592653u + 2718281827u;
    state = (x >> 1) | (x << 31);
    return state;
}
