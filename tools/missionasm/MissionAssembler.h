#pragma once
// Turns a mission's source into the compiled form the game's mission interpreter runs: a
// register count, a table of instruction offsets, the instructions and their texts.
//
// Source: one instruction a line, "name:" labels, ";" comments, "registers N" once before the
// first instruction. Operands are separated by commas: registers r0..r255 (below the register
// count), numbers, label names, and texts in double quotes, in which \" is a quote, \n a line
// break, \\ a backslash and {rN} the raw register byte an escape of the letter text reads.
#include <cstdint>
#include <string>
#include <vector>

struct MissionAssembly {
    bool ok = false;
    std::vector<uint8_t> bytes;
    int32_t line = 0; // the line of the first error, from 1
    std::string error;
};

MissionAssembly AssembleMission(const std::string& source);
