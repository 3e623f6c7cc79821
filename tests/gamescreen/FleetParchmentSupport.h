/*
 * Gives each test a freshly reset session, message queue, fleet manager and world, and clears them
 * again afterwards so that the globals carry nothing over. A test makes ships with MakeShip,
 * passes the returned index on to Ship or GiveCaptain, and works a parchment's buttons through
 * Click.
 */
#pragma once
// The parchment test world plus a small game: two towns, two merchants (0 is this machine's)
// and ships made to order; the session collects what the parchments post.
#include <gtest/gtest.h>

#include <cstring>

#include "2DLib/RenderWindow.h"
#include "ParchmentTestSupport.h"
#include "commands/SessionTestSupport.h"
#include "fleet/FleetManager.h"

class FleetParchmentTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A fatal assertion in the base's SetUp returns from that function alone, so it has to be
        // asked about here.
        if (HasFatalFailure()) return;
        SetDisplaySize(800, 600);
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_FleetManager.Reset();
        g_World.Reset(1320u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(2));
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        ClearOutgoing();
    }
    void TearDown() override {
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }

    // A ship lying idle in `town`, owned by `owner`, with room to spare.
    static uint16_t MakeShip(uint8_t owner, uint8_t town, const char* name = "Ship", uint8_t type = 1) {
        // Stays SHIP_NONE when no ship can be made; the test then fails without stopping, and the
        // caller gets that index back.
        uint16_t index = SHIP_NONE;
        CShip* s = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        EXPECT_NE(s, nullptr);
        if (!s) return SHIP_NONE;
        s->owner = owner;
        s->type = type;
        s->currentTown = town;
        s->state = SHIP_IDLE;
        s->capacity = 60000;
        s->maxCondition = s->condition = 1000;
        s->captain = 0xFFFF;
        s->convoy = CONVOY_NONE;
        s->crew = 10;
        std::memset(s->name, 0, sizeof s->name);
        // The last byte stays zero from the memset, so a longer name is cut and still terminated.
        std::strncpy(s->name, name, sizeof s->name - 1);
        return index;
    }
    static uint16_t GiveCaptain(uint16_t ship) {
        const uint16_t p = g_FleetManager.CreatePirate(0);
        g_FleetManager.GetShip(ship)->captain = p;
        return p;
    }
    static CShip& Ship(uint16_t index) { return *g_FleetManager.GetShip(index); }

    // Presses and releases three pixels inside the button's corner, in the order a real click
    // arrives.
    static void Click(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
    }
};
