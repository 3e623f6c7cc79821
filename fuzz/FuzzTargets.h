#pragma once
// The readers of outside bytes, each as a target that takes one input: the packed stream, a
// saved game, a peer's command packet executed on a running game, an ini file, a route file, a
// map file, an archive, a sound file and a film. The replay program runs every corpus file through its target
// in the normal builds; with clang, each target is also a libFuzzer program for long runs by hand.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FuzzTarget {
    const char* name;
    // Takes one input in the current working folder; returns normally whatever the bytes are.
    void (*run)(const uint8_t* data, size_t size);
};

const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(const std::string& name);

// Writes the seed inputs of every target, made from the project's own readers' writers, into
// folder/<target>/.
bool WriteFuzzSeeds(const std::filesystem::path& folder);
