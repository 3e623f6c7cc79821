#pragma once
// The built town art as the tests read it beside the game: a file by its path under art/, and
// the indices of the water tiles among the listed tile files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadArt(const std::string& relative) {
    std::ifstream f(std::filesystem::path(KORVADINE_GAME_DIR).parent_path() / "art" / relative,
                    std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Their places in the list of tile files, counted from 1.
inline std::set<uint16_t> WaterTileIndices() {
    std::set<uint16_t> water;
    const std::vector<uint8_t> list = ReadArt("iso/let/files.lst");
    uint16_t index = 1;
    std::string name;
    for (uint8_t c : list) {
        if (c) {
            name.push_back(static_cast<char>(c));
            continue;
        }
        if (name.rfind("water", 0) == 0) water.insert(index);
        ++index;
        name.clear();
    }
    return water;
}
