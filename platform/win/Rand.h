#pragma once
// The C library generator the game relies on for values decided on one machine:
// a linear congruential generator giving 0..32767, independent of glibc's rand.
namespace crt {
inline constexpr int RAND_MAX_VALUE = 0x7FFF;
int rand();
void srand(unsigned int seed);
// The generator's state: srand with it continues the sequence where it stands (a single-machine
// game saves it, so that a loaded game draws what the saved one would have drawn next).
unsigned int rand_state();
} // namespace crt
