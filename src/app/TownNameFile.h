#pragma once
// The town names of the name file as the front end shows them before a game exists: the game's
// own name lists are filled only when a game is set up, and reading them here must not change
// them. Indexed by world town slot.
#include <cstdint>
#include <string>
#include <vector>

class CTownNameFile {
public:
    // Reads the first line of each town slot; false (and no names) when the file is missing.
    bool Load();
    // The name of a world town slot; empty when the file had none.
    const std::string& Get(uint32_t slot) const;
    bool IsLoaded() const { return !m_names.empty(); }

private:
    std::vector<std::string> m_names;
};
