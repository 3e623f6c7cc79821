#pragma once
// The businesses of the towns and kontors: one production slot per kontor and business type,
// the production rules shared with the towns' own businesses, and the worker demand queue.
#include <cstdint>

#include "world/Goods.h"

class ByteReader;
class ByteWriter;
class CTown;
class CMerchant;
class CKontor;
struct GoodsBlock;

constexpr uint32_t kBusinessTypeCount = 21;

enum BusinessType : uint8_t {
    BUSINESS_ARMOURY = 0,
    BUSINESS_REPAIR_DOCK = 1,
    BUSINESS_ROAD = 2,
    BUSINESS_WEAPONSMITH = 3,
    BUSINESS_HUNTING_LODGE = 4,
    BUSINESS_FISHERY = 5,
    BUSINESS_BREWERY = 6,
    BUSINESS_WORKSHOP = 7,
    BUSINESS_APIARY = 8,
    BUSINESS_GRAIN_FARM = 9,
    BUSINESS_CATTLE_FARM = 10,
    BUSINESS_SAWMILL = 11,
    BUSINESS_WEAVING_MILL = 12,
    BUSINESS_SALTWORKS = 13,
    BUSINESS_IRON_SMELTER = 14,
    BUSINESS_SHEEP_FARM = 15,
    BUSINESS_VINEYARD = 16,
    BUSINESS_POTTERY = 17,
    BUSINESS_BRICKWORKS = 18,
    BUSINESS_PITCHMAKER = 19,
    BUSINESS_HEMP_FARM = 20,
};

extern const char* const g_businessNames[kBusinessTypeCount];
// The trade of each business's workers ("soldiers", "shipyard worker", ...).
extern const char* const g_workerTypeNames[kBusinessTypeCount];
extern const uint16_t WorkersPerBuilding[kBusinessTypeCount];
// Daily wage per worker in thirds of a gold piece.
extern const uint8_t g_wageComputer[kBusinessTypeCount];
extern const uint8_t g_wageHuman[kBusinessTypeCount];
// Main product of each business type; 255 for the armoury, repair dock, road and weaponsmith.
extern const uint8_t g_businessProduct[kBusinessTypeCount];

// What a production rule reads of the business that runs it: a kontor's slot or a town's own business.
struct BusinessWork {
    uint32_t* rate;         // the weaponsmith may set it
    uint32_t workers;       // W
    uint32_t business;      // type 0..20
    int32_t potential;      // A: a slot's placesAll, a town business's fixed size
    uint32_t reserve;       // a town business's idle workers; 0 for a kontor's slot
    bool townOwned;         // the town's own fisherman's house keeps whale oil below t2
    uint32_t tick;          // the world's tick, for today's history slot
    uint32_t weaponProduct; // the weaponsmith's product k
};

// One worker request per requester and day; the town's hiring step serves them.
struct WorkerDemandQueue {
    static constexpr uint32_t kCapacity = 63;

    uint32_t count;
    int16_t ids[kCapacity]; // 0..20 a town business, negative: ~slot index
    uint16_t counts[kCapacity];

    void Clear() { count = 0; }
    uint32_t Push(int16_t id, int32_t n);
    uint32_t GetTotal() const;
};

extern WorkerDemandQueue g_workerDemandQueue;

// What the business screens show of a slot.
struct BusinessInfo {
    uint16_t workers;
    uint16_t places;
    uint8_t staffingPercent;
    uint8_t product;       // 255 = none
    uint8_t secondProduct; // 255 = none
    uint8_t inputs[2];     // 255 = none
    uint8_t inputShort[2]; // 1 when the stock is below today's input demand
    int32_t weeklyCost;
    int32_t weeklyNeed[2];   // tenths of display units
    int32_t weeklyOutput[2]; // tenths of display units
    uint8_t utilisation;     // percent
};

struct ProductionSlot {
    uint32_t rate;
    uint16_t workers;
    uint8_t business;
    uint8_t town;
    uint16_t next;
    uint16_t placesNow;
    uint16_t places;
    uint16_t placesAll;
    float staffing;

    static constexpr uint32_t kSaveSize = 20;
    static uint32_t GetSaveSize() { return kSaveSize; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t version);

    void Init(uint8_t townIndex, uint8_t businessType, uint32_t buildings);
    void GetBaseRate(uint32_t buildings);
    void SetCapacities(uint32_t all, uint32_t inOperation, uint32_t workingToday);
    uint32_t GetBuildingCount() const;

    void QueueWorkerDemand(uint16_t poolIndex);
    void ReleaseWorkers(uint32_t n, bool whole);
    // Dismisses up to n of `workers` in town t and turns their households into beggars; the
    // towns' own businesses use it too.
    static void DismissWorkers(CTown& t, uint16_t& workers, uint32_t n, bool whole);

    // The day's work on the kontor's goods; averagePrice is the kontor's average unit cost per good.
    void RunDaily(GoodsBlock& goods, float* averagePrice, int32_t& productionMask);
    void BookWages(CMerchant& merchant, CKontor& kontor) const;
    void UpdateUnitCosts(const GoodsBlock& goods, float* averagePrice, int32_t a, int32_t b) const;
    void GetInfo(BusinessInfo& info, const GoodsBlock& goods) const;

    // Rate of a business with `buildings` buildings from the town's base value e.
    static uint32_t ComputeRate(uint32_t baseValue, uint32_t buildings);

    // The production rules. Each works on the goods block g of the business in town t.
    // RunRule dispatches by type and returns the road crew's wanted size for type 2, else 0.
    static int32_t RunRule(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunArmoury(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunRepairDock(BusinessWork& b, GoodsBlock& g, CTown& t);
    static int32_t RunBuildingCrew(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunWeaponsmith(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunHuntingLodge(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunFishery(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunBrewery(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunWorkshop(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunHoneyFarm(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunGrainFarm(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunCattleFarm(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunSawmill(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunWeavingMill(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunSaltworks(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunIronSmelter(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunSheepFarm(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunVineyard(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunPottery(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunBrickworks(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunPitchmaker(BusinessWork& b, GoodsBlock& g, CTown& t);
    static void RunHempFarm(BusinessWork& b, GoodsBlock& g, CTown& t);

    // Climate factor of the farms (8, 9, 16, 20) under the town's flags.
    static int32_t GetClimateFactor(uint32_t business, uint32_t townFlags);
};
static_assert(sizeof(ProductionSlot) == 20);
