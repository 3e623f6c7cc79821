#pragma once
// Expeditions overseas: the positions of the trading places and villages, the set-up of a
// trading centre, the arrival test, the discovery, the trade and the contracts at a centre,
// and the sailing distances of an expedition.
#include <cstdint>
#include <string>

struct TradingCentre;
struct GameCommand;

// Positions 0..29 are trading places of the old world, 30..49 villages of the new world.
constexpr uint8_t CENTRE_POSITIONS = 50;
constexpr uint8_t CENTRE_TRADING_PLACES = 30;
constexpr uint8_t CENTRE_POSITION_NONE = 127; // this and above: the centre stands nowhere
constexpr uint8_t CENTRE_VILLAGE_REGION = 6;
constexpr uint8_t CENTRE_KIND_VILLAGE = 2;
constexpr int32_t CONTRACT_LOT_UNITS = 200;
constexpr uint32_t CONTRACT_DURATION_TICKS = 46080; // 180 days

enum ExpeditionOrder : uint16_t { EXPEDITION_EXPLORE = 0, EXPEDITION_TRADE = 1, EXPEDITION_CONTRACTS = 2 };

struct CentrePosition {
    uint16_t x;
    uint16_t y;
    const char* name; // null for a village
    uint8_t region;   // 6 for a village
    uint8_t kind;     // 2 for a village
};
extern const CentrePosition g_CentrePositions[CENTRE_POSITIONS];

// Most stock a centre takes of its sell goods and holds of its buy goods, by kind.
extern const int32_t g_CentreSellCapacity[3];
extern const int32_t g_CentreBuyCapacity[3];

namespace Expedition {
// Game command 173 with the parameter bytes b0..b3: the centre's position, goods and a clean
// state. Nothing for a centre index of 15 or more.
void SetUpCentre(uint32_t centre, const uint8_t params[4]);

// Whether an expedition at the point reaches the centre (near: the larger catch radius).
bool CheckArrival(const TradingCentre& centre, int32_t x, int32_t y, bool nearby);

// First discovery of the centre by the convoy's owner; false when it is not one.
bool PostReport(uint32_t centre, uint16_t convoy);

// Trade and contracts of the convoy at the centre for expedition point pointIndex (0..3).
// Appends the transactions to report and the contract news to contractsReport; returns
// whether a new contract was signed.
bool TradeWithTribe(uint32_t centre, uint16_t convoy, uint32_t pointIndex, std::string& report,
                    std::string& contractsReport, uint16_t order, bool allowNewContract);

// What a centre of the kind with stock s and capacity cap pays for n units of the good.
int32_t SaleRevenue(uint32_t good, int32_t n, int32_t stock, int32_t capacity, uint8_t kind, uint16_t order);
// What n units of the good cost at a centre with stock s and buy capacity cap.
int32_t PurchasePrice(uint32_t good, int32_t n, int32_t stock, int32_t capacity, uint16_t order);

// Sailing distances in time units.
uint32_t DistanceFromHome(int32_t x, int32_t y);
uint32_t DistanceBetween(int32_t px, int32_t py, int32_t qx, int32_t qy);
} // namespace Expedition

// Game command 173: the centre index in the last dword, the set-up bytes from byte 4.
void ExecuteExpeditionGoal(GameCommand& command);
