#pragma once
// A town with a small open square for the construction tests: every cell free building ground
// inside the wall that fits every footprint class, a market square in the middle, and a few
// unique-building sites. Merchants 0..2; merchant 1 has a kontor in the town.
#include <gtest/gtest.h>

#include <cstdint>

#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

class ConstructionWorld : public ::testing::Test {
protected:
    static constexpr uint32_t kTown = 2;
    static constexpr int32_t kSize = 60;
    static constexpr uint8_t kOpenGround = 0xBF;

    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_MessageQueue.Reset();
        CTown& t = T();
        t.plotMap.width = kSize;
        t.plotMap.height = kSize;
        t.plotMap.cells.assign(static_cast<size_t>(kSize) * kSize, kOpenGround);
        t.plotMap.marketSquare = {30, 30};
        t.plotMap.repairDockSite = {10, 50};
        t.plotMap.shipyardSite = {20, 50};
        t.buildingFlags = TB_WALL_STAGE_DONE | TB_MARKET_OPEN;
        for (int g = 0; g < kGoodCount; ++g)
            for (int k = 0; k < 4; ++k)
                t.thresholds[g][k] = 100000 * (k + 1);
        for (uint32_t m = 0; m < 3; ++m)
            g_World.merchants[m].cash = 1000000;
        g_World.GetOrCreateKontor(1, kTown, true);
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }

    static CTown& T() { return g_World.towns[kTown]; }
    static CKontor& K() { return *g_World.GetOrCreateKontor(1, kTown, false); }
    static uint8_t& Cell(uint32_t x, uint32_t y) { return T().plotMap.cells[x * kSize + y]; }

    // The town's stock (or the kontor's) holds `sets` times the materials of the type.
    static void GiveMaterials(GoodsBlock& goods, uint32_t type, int32_t sets = 1) {
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            goods.stock[kMaterialGoods[m]] += sets * kBuildingTypes[type].material[m] * kMaterialUnits[m];
    }
    // An entry put straight into the construction queue.
    static uint16_t Queue(uint8_t type, uint8_t owner, uint8_t work, uint8_t x = 1, uint8_t y = 1) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, owner, type, 0xFFFF, work, 255};
        t.EnqueueConstruction(e);
        return e;
    }
    static std::vector<uint16_t> Chain(uint16_t head) {
        std::vector<uint16_t> out;
        for (uint32_t e = head; e < T().buildingCount && out.size() <= T().buildingCount;
             e = T().buildings[e].next)
            out.push_back(static_cast<uint16_t>(e));
        return out;
    }

    TempDir dir;
};
