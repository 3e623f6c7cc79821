#pragma once
// The one owner of every running sea battle: 255 slots, the battle shown in the town view, the
// one battle text box, the recent sightings between ships, the battle clock, and the battle
// section of the save game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteWriter;
class ByteReader;
class CSeaBattle;

constexpr uint8_t BATTLE_SLOTS = 255;
constexpr uint8_t BATTLE_NONE = 255;
constexpr uint16_t BATTLE_STEPS_MAX = 21600;

struct SightEntry {
    uint32_t otherShip = 0;
    uint8_t countdown = 0;
};

struct SightRow {
    std::vector<SightEntry> entries;
};

class CBattleTable {
public:
    CBattleTable();
    ~CBattleTable();
    CBattleTable(const CBattleTable&) = delete;
    CBattleTable& operator=(const CBattleTable&) = delete;

    uint8_t CreateBattle();
    // A free slot holding a new battle at a town or pirates' nest, or BATTLE_NONE; the caller
    // sets it up.
    uint8_t CreateShownBattle();
    void ShowPlayerBattle(uint8_t merchant);
    void LeaveShownBattle();
    void ShowBattleInfo(uint8_t slot);
    void CountDownRecentSights(bool tick);
    void AddRecentSight(uint32_t ship, uint32_t otherShip, uint8_t countdown);
    void AddConvoySightings(uint16_t convoyA, uint16_t convoyB);
    bool HasNoRecentSight(uint32_t ship, uint32_t otherShip) const;
    static uint32_t ComputeShipSpeed(uint16_t ship);
    std::string GetPirateName(uint16_t ship) const;
    void GetWind(uint8_t& direction, uint8_t& strength) const;
    uint8_t FindTownBattle(uint8_t location, uint8_t owner) const;
    // Empties the table for another game or a load: its battles go unsettled.
    void Reset();

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a short or inconsistent block; the table is then empty.
    bool Load(ByteReader& in, uint32_t version);

    // ---- Battle clock ----
    void SlowClockForBattle(bool force);
    void RestoreClock(bool force);
    void RunBattleClock();
    // Command 148.
    void RunSteps(uint16_t steps);

    CSeaBattle* GetBattle(uint32_t slot) const { return slot < BATTLE_SLOTS ? battles[slot].get() : nullptr; }
    // Takes the battle out of its slot (the battle is being destroyed) and lowers slotsInUse.
    void ReleaseSlot(uint8_t slot);
    // Destroys the battle of the slot, settling it.
    void DestroyBattle(uint8_t slot);
    uint32_t SightRowCount() const { return static_cast<uint32_t>(sightRows.size()); }
    const SightRow* GetSightRow(uint32_t ship) const {
        return ship < sightRows.size() ? &sightRows[ship] : nullptr;
    }

    std::unique_ptr<CSeaBattle> battles[BATTLE_SLOTS];
    uint8_t shownBattle = BATTLE_NONE;
    uint8_t battleBoxOpen = 0;
    uint8_t readyForSteps = 1;
    uint8_t slotsInUse = 0;
    int32_t lastVideoTick = 0;
    uint8_t detailBoxShown = 0;
    uint8_t detailBoxBattle = BATTLE_NONE;
    std::string detailText;
    std::vector<SightRow> sightRows;
    uint32_t lastStepTime = 0;

private:
    // Set while a battle's destructor runs from DestroyBattle, so that the slot is not freed twice.
    bool m_destroying = false;
};

extern CBattleTable g_BattleTable;

// Command 148: the battle clock's steps for every running battle.
struct GameCommand;
void ExecuteBattleAdvance(GameCommand& command);
// Command 150: A battle slot, B merchant, C 0 = he takes command, 1 = the computer steers his side.
void ExecuteBattlePlayerControl(GameCommand& command);
