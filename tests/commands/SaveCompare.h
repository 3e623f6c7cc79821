#pragma once
// A running game's image and its parts, for tests that compare games: a difference names the
// section or world record where two games part.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/LobbyRoster.h"
#include "commands/SaveGame.h"
#include "commands/StandardGame.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "seabattle/BattleTable.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

inline std::vector<uint8_t> Image() {
    ByteWriter out;
    WriteGameState(out, ClockSpeeds{});
    return out.Data();
}

// The image with the generator state blanked: what machines that ran the same commands with
// generators of their own must agree on.
inline std::vector<uint8_t> ImageApartFromGenerator() {
    std::vector<uint8_t> image = Image();
    const size_t at = 4 + GAME_SETTINGS_SIZE + 12;
    if (image.size() >= at + 4) std::fill(image.begin() + at, image.begin() + at + 4, 0);
    return image;
}

// A 64-bit FNV-1a digest of an image, for runs too long to keep every image.
inline uint64_t Digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

inline bool Reload(const std::vector<uint8_t>& image) {
    ClockSpeeds speeds{};
    return ReadGameState(image.data(), image.size(), false, speeds);
}

// Where two images part, for the failure message.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return "byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

// The sections of the game one by one, so that a difference names its section.
inline std::vector<std::vector<uint8_t>> Sections() {
    std::vector<std::vector<uint8_t>> out;
    for (const SaveSection& s : g_SaveSections) {
        ByteWriter w;
        if (s.save) s.save(w);
        out.push_back(w.Data());
    }
    return out;
}

// The world's records one by one.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> WorldRecords() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    auto add = [&out](std::string name, auto&& save) {
        ByteWriter w;
        save(w);
        out.emplace_back(std::move(name), w.Data());
    };
    const CWorld& w = g_World;
    for (uint32_t t = 0; t < w.townCount; ++t)
        add("town " + std::to_string(t), [&](ByteWriter& o) { w.towns[t].Save(o); });
    for (uint32_t t = 0; t < w.townCount && w.princeRelations; ++t)
        add("prince " + std::to_string(t), [&](ByteWriter& o) { w.princeRelations[t].Save(o); });
    for (uint32_t p = 0; p < w.productionSlotCapacity; ++p)
        add("production slot " + std::to_string(p), [&](ByteWriter& o) { w.productionSlots[p].Save(o); });
    for (uint32_t k = 0; k < w.kontorCapacity; ++k)
        add("kontor " + std::to_string(k), [&](ByteWriter& o) { w.kontors[k].Save(o); });
    for (uint32_t m = 0; m < w.merchantCount; ++m)
        add("merchant " + std::to_string(m), [&](ByteWriter& o) { w.merchants[m].Save(o); });
    const CFleetManager& f = g_FleetManager;
    for (uint16_t i = 0; i < f.pirateCapacity; ++i)
        add("pirate " + std::to_string(i), [&](ByteWriter& o) { f.pirates[i].Save(o); });
    for (uint16_t i = 0; i < f.shipCapacity; ++i)
        add("ship " + std::to_string(i), [&](ByteWriter& o) { f.ships[i].Save(o); });
    for (uint16_t i = 0; i < f.convoyCapacity; ++i)
        add("convoy " + std::to_string(i), [&](ByteWriter& o) { f.convoys[i].Save(o); });
    for (size_t i = 0; i < std::size(f.townAttacks); ++i)
        if (f.townAttacks[i])
            add("pirates' nest " + std::to_string(i), [&](ByteWriter& o) { f.townAttacks[i]->Save(o); });
    return out;
}

struct GameParts {
    std::vector<std::vector<uint8_t>> sections;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> world;
};

inline GameParts Parts() {
    return {Sections(), WorldRecords()};
}

inline std::string DescribeDifference(const GameParts& a, const GameParts& b) {
    for (size_t i = 0; i < a.world.size() && i < b.world.size(); ++i)
        if (a.world[i] != b.world[i])
            return a.world[i].first + ", " + FirstDifference(a.world[i].second, b.world[i].second);
    for (size_t i = 0; i < a.sections.size() && i < b.sections.size(); ++i)
        if (a.sections[i] != b.sections[i])
            return std::string(g_SaveSections[i].name) + ", " + FirstDifference(a.sections[i], b.sections[i]);
    return "the header";
}

// Every singleton of the game reset and the name lists read anew, as in a program that has just
// started; the local merchant stays this machine's, as the load screen hands him back. Needs the
// data folder as the working folder.
inline void ClearForFreshWorld() {
    const uint16_t local = g_Session.localMerchantIndex;
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    g_BattleTable.Reset();
    g_RouteStore.Free();
    g_SharedExploration.Clear();
    g_workerDemandQueue.Clear();
    g_priceTable.Reset();
    g_LobbyRoster.Reset();
    ResetGameSingletons();
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    g_Session.localMerchantIndex = local;
}

// Loads the image into a fresh world, so that nothing of the running game reaches the loaded
// one. The statistics go along as their own file does.
inline bool ReloadIntoFreshWorld(const std::vector<uint8_t>& image) {
    ByteWriter stats;
    g_StatHistory.Save(stats);
    ClearForFreshWorld();
    ByteReader in(stats.Data().data(), stats.Size());
    return g_StatHistory.Load(in) && Reload(image);
}
