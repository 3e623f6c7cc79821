// One target as a libFuzzer program (built with clang only): FUZZ_TARGET names it.
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzTarget* target = FindFuzzTarget(FUZZ_TARGET);
    if (!target) std::abort();
    target->run(data, size);
    return 0;
}
