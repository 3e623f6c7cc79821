#pragma once
// The statistics history of the game.
class CStatHistory {
public:
    void Reset() {}
    // Daily roll-up: takes every town's arrivals counter of the day.
    void DailyUpdate();
};

extern CStatHistory g_StatHistory;
