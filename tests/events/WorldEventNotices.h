/*
 * Sorts the view's callbacks into three lists that a test reads after running events: texts in
 * news, fire strengths in flames, the rest as words in seen, in the order of the calls. A word
 * joins a name and its numbers, so trip 0 gives "wagon0". The one value going the other way is
 * shownTown, which a test sets before the events run.
 */
#pragma once
// A view that records the notices of the world's events as short words, for the event tests.
#include <cstdint>
#include <string>
#include <vector>

#include "world/ViewNotify.h"

class RecordingWorldNotices : public CViewNotify {
public:
    uint8_t ShownTown() const override { return shownTown; }
    void AddEventNews(const char* text) override { news.push_back(text); }
    void EventVideo(uint32_t kind, uint32_t first, uint32_t second) override {
        seen.push_back("video" + std::to_string(kind) + ":" + std::to_string(first) + ":" +
                       std::to_string(second));
    }
    void GameEnded(bool won, uint32_t winner) override {
        seen.push_back(std::string(won ? "won" : "ended") + std::to_string(winner));
    }
    // Only the strength is kept; the position is dropped.
    void ShownBuildingBurning(uint32_t, uint32_t, int32_t strength) override { flames.push_back(strength); }
    void ShownBuildingBurntDown(uint32_t x, uint32_t y) override {
        seen.push_back("down" + std::to_string(x) + "," + std::to_string(y));
    }
    void ShownBuildingPlaced(uint32_t, uint32_t, uint32_t kind, int32_t, uint32_t) override {
        seen.push_back("placed" + std::to_string(kind));
    }
    void WagonShown(uint16_t trip) override { seen.push_back("wagon" + std::to_string(trip)); }
    void WagonReleased(uint16_t trip) override { seen.push_back("release" + std::to_string(trip)); }
    void LeagueTasksChanged() override { seen.push_back("tasks"); }

    // Starts with no town shown.
    uint8_t shownTown = kNoShownTown;
    std::vector<std::string> news;
    std::vector<std::string> seen;
    std::vector<int32_t> flames;
};
