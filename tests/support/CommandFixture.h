#pragma once
// A base for the command handler tests: helpers to reach the records and the event queue, and a
// tear-down that leaves the fleet, the events and the letters empty for the next test.
#include <gtest/gtest.h>

#include <cstdint>

#include "commands/GameCommand.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/World.h"

class CommandFixture : public ::testing::Test {
public:
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }
    CMerchant& M(uint32_t m) { return g_World.merchants[m]; }
    static void Run(GameCommand c) { c.Execute(); }
    static uint16_t AddEvent(uint16_t type, uint32_t due) {
        uint16_t slot = EVENT_NONE;
        g_EventQueue.Schedule(due, type, &slot);
        return slot;
    }
    static ScheduledEvent& Ev(uint16_t slot) { return *g_EventQueue.GetEvent(slot); }
};
