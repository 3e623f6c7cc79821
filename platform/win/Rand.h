#pragma once
// The C library generator the game relies on for values decided on one machine:
// a linear congruential generator giving 0..32767, independent of glibc's rand.
namespace crt {
inline constexpr int RAND_MAX_VALUE = 0x7FFF;
int rand();
void srand(unsigned int seed);
} // namespace crt
