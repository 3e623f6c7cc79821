#pragma once
// The League's measures once a diet has passed them: a boycott (type 35), a blockade (36) or a
// war fleet against a pirate (52). One state machine calls on the human merchants, enforces the
// measure and reports.
#include <cstdint>
#include <string>
#include <vector>

class CEventQueue;
struct WarFleetEntry;

uint32_t HandleLeagueMeasure(CEventQueue& queue, uint16_t slot);

// Parameter offsets of a measure.
constexpr uint32_t kMeasureMerchants = 8; // eight merchants called on, 255 none
constexpr uint32_t kMeasurePirateFirst = 12;
constexpr uint32_t kMeasurePirateFamily = 13;
constexpr uint32_t kMeasureOutcome = 14;
constexpr uint32_t kMeasureEnd = 16;
constexpr uint32_t kMeasureTown = 20;
constexpr uint32_t kMeasureState = 21;
constexpr uint32_t kMeasureConvoy = 22;
// A blockade without a fleet at the town ends at the latest after this time (90 days).
constexpr uint32_t kBlockadeLongest = 23040;

// The merchants a measure calls on: per human merchant his count of suitable ships (and a second
// place with half his ship count for a large fleet), highest first, stable; at most `places`.
std::vector<uint8_t> CallOnMerchants(const std::vector<uint32_t>& counts,
                                     const std::vector<uint32_t>& shipCounts, uint32_t places,
                                     bool oncePerMerchant);

// The war fleet's report to one merchant: the title, NUL, body and four NULs.
std::vector<uint8_t> WarFleetReport(uint8_t outcome, const char* pirateFirst, const char* pirateFamily,
                                    const std::vector<WarFleetEntry>& fleet, uint32_t merchant,
                                    const char* town);
