#pragma once
// What the benchmark's process holds in memory, read from /proc.
#include <cstdlib>
#include <fstream>
#include <string>

// Resident memory now and at its highest so far, in kB.
struct ProcessMemory {
    long now = 0, peak = 0;
};
inline ProcessMemory ReadProcessMemory() {
    ProcessMemory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) m.now = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peak = std::atol(line.c_str() + 6);
    }
    return m;
}
