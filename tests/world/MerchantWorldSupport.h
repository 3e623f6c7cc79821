/*
 * Puts the shared singletons into a known state for a test and clears them again afterwards.
 * SetUpMerchantWorld writes generated name files, loads them and then creates populated towns;
 * TearDownMerchantWorld belongs at the end of the same test. The files go to the current TempDir,
 * so that object has to exist before the setup runs.
 */
#pragma once
// A small world for the merchant and council tests: towns with citizens, name lists from a
// temporary folder, the session as the host.
#include <string>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "support/TempDir.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

// Two letters number the names: 0 gives Aa, 25 gives Az, 26 gives Ba. They stay distinct up to 26
// x 26 = 676 names.
inline std::string MakeNameFile(const std::string& prefix, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += prefix + static_cast<char>('A' + i / 26) + static_cast<char>('a' + i % 26) + "\n";
    return s;
}

// Call inside a TempDir.
inline void SetUpMerchantWorld(uint32_t towns) {
    SetCurrentArchiveHandle(0);
    ResetWorldSingletons();
    g_EventQueue.Clear();
    g_StatHistory.Clear();
    g_Session.localPlayerId = 0;
    g_IniCache.Clear();
    g_NameLists.Reset();
    TempDir::Write("scripts/Namen_eng.ini",
                   "[PERSONENNAMEN]\nMaennernamen=20\nFrauennamen=20\nFamiliennamen=30\n"
                   "Piratennamen=2\nSchiffsnamen=10\n");
    TempDir::Write("scripts/NamenMaenner.txt", MakeNameFile("Man", 20));
    TempDir::Write("scripts/NamenFrauen.txt", MakeNameFile("Woman", 20));
    TempDir::Write("scripts/NamenFamilien.txt", MakeNameFile("Family", 32));
    TempDir::Write("scripts/NamenSchiffe_eng.txt", MakeNameFile("Ship", 10));
    // Here the capital changes fastest: TownAa, TownBa, and TownAb at 26. Forty names are written
    // however few towns are created.
    std::string towns40;
    for (int i = 0; i < 40; ++i)
        towns40 += "Town" + std::string(1, static_cast<char>('A' + i % 26)) +
                   std::string(1, static_cast<char>('a' + i / 26)) + "\n";
    TempDir::Write("scripts/NamenStaedte_eng.txt", towns40);
    g_NameLists.LoadAll();
    g_World.CreateTowns(towns);
    for (uint32_t t = 0; t < towns; ++t) {
        CTown& town = g_World.towns[t];
        town.index = static_cast<uint8_t>(t);
        town.classes[CLASS_RICH] = 200;
        town.classes[CLASS_WEALTHY] = 800;
        town.classes[CLASS_POOR] = 2000;
        // Must stay the sum of the classes above, 200 + 800 + 2,000.
        town.population = 3000;
        town.lordMayor = 255;
        for (uint8_t& b : town.boughtVotes)
            b = 255;
    }
}

// g_World is not reset here; its towns and merchants stay until the next setup.
inline void TearDownMerchantWorld() {
    g_NameLists.Reset();
    g_IniCache.Clear();
    g_EventQueue.Clear();
    g_StatHistory.Clear();
    g_Session.Reset();
}
