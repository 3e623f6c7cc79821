#pragma once
// A game folder of a benchmark's own, as the program is installed: the game's archive and the
// program's configuration files, the window not full screen.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Library.h"

inline std::filesystem::path MakeGameFolder(const std::string& purpose) {
    namespace fs = std::filesystem;
    const std::string game = plat::ExecutableFolder() + "/game";
    const fs::path folder =
        fs::temp_directory_path() / ("korvadine_" + purpose + "_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::create_symlink(game + "/q9arch0_eng.cpr", folder / "q9arch0_eng.cpr", ec);
    std::ofstream(folder / "gl.cfg") << "DLL=" << game << "/rynblit.dll\n";
    std::ofstream(folder / "game.ini") << "FullScreen=0\n";
    return folder;
}
