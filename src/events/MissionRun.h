#pragma once
// One run of a mission's script: the checked view of its bytes, its registers and its
// counter. Shared by the interpreter and its operations; nothing outside the events uses it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/EventQueue.h"
#include "world/MissionCatalogue.h"

class CMerchant;
class CTown;

namespace mission_detail {

// The places on the chart (map x, y) that the scripts name by number.
inline constexpr uint16_t kMissionPositions[40][2] = {
    {84, 330},   {114, 1500}, {153, 462},  {159, 321},  {162, 1521}, {162, 672},  {189, 762},  {198, 417},
    {201, 330},  {201, 930},  {204, 1695}, {219, 1617}, {219, 621},  {225, 1506}, {243, 492},  {252, 570},
    {255, 1125}, {258, 351},  {288, 270},  {306, 1599}, {315, 1344}, {321, 1242}, {516, 1356}, {543, 1401},
    {543, 1479}, {662, 234},  {669, 426},  {699, 474},  {726, 897},  {726, 984},  {747, 813},  {750, 528},
    {753, 1110}, {771, 1332}, {777, 1182}, {822, 1233}, {837, 768},  {860, 1050}, {867, 516},  {867, 720}};

class MissionRun {
public:
    MissionRun(CEventQueue& queue, uint16_t slot, const std::vector<uint8_t>& script)
        : m_queue(queue), m_slot(slot), m_script(script) {}

    uint32_t Run();

private:
    ScheduledEvent* Event() { return m_queue.GetEvent(m_slot); }
    bool Byte(uint32_t at, uint8_t& out) const {
        if (at >= m_script.size()) return false;
        out = m_script[at];
        return true;
    }
    bool U32(uint32_t at, uint32_t& out) const {
        if (at > m_script.size() || m_script.size() - at < 4) return false;
        out =
            m_script[at] | m_script[at + 1] << 8 | m_script[at + 2] << 16 | uint32_t(m_script[at + 3]) << 24;
        return true;
    }
    uint32_t InstructionCount() const {
        uint32_t first = 0;
        if (!U32(4, first) || first < 4) return 0;
        return std::min<uint32_t>((first - 4) / 4, static_cast<uint32_t>((m_script.size() - 4) / 4));
    }
    // The register named by operand byte n of the current instruction.
    int32_t* Reg(uint32_t n) {
        uint8_t index = 0;
        if (!Byte(m_at + n, index)) return Broken();
        uint32_t* words = m_queue.GetMissionWords(m_slot);
        if (!words || index >= Event()->U16(MISSION_WORD_COUNT)) return Broken();
        return reinterpret_cast<int32_t*>(&words[index]);
    }
    int32_t* RegByIndex(int64_t index) {
        uint32_t* words = m_queue.GetMissionWords(m_slot);
        if (!words || index < 0 || index >= Event()->U16(MISSION_WORD_COUNT)) return Broken();
        return reinterpret_cast<int32_t*>(&words[index]);
    }
    int32_t* Broken() {
        m_broken = true;
        return &m_scratch;
    }
    bool Target(uint32_t low, uint16_t& out) {
        uint8_t a = 0, b = 0;
        if (!Byte(m_at + low, a) || !Byte(m_at + low + 1, b)) return m_broken = true, false;
        out = static_cast<uint16_t>(a | (b << 8));
        if (out >= m_count) return m_broken = true, false;
        return true;
    }
    // The NUL-terminated text at the offset; empty (and broken) when it leaves the script.
    std::string Text(uint32_t offset) {
        std::string s;
        for (uint32_t at = offset; at < m_script.size(); ++at) {
            if (m_script[at] == 0) return s;
            s += static_cast<char>(m_script[at]);
        }
        m_broken = true;
        return {};
    }
    uint32_t End();
    bool Operation(uint8_t op, bool& jumped);
    // The operations by kind; none when the opcode is not of the kind.
    std::optional<bool> ControlOperation(uint8_t op, bool& jumped);
    std::optional<bool> TimeOperation(uint8_t op, bool& jumped);
    std::optional<bool> MerchantOperation(uint8_t op, bool& jumped);
    std::optional<bool> TownOperation(uint8_t op, bool& jumped);
    std::optional<bool> ShipOperation(uint8_t op, bool& jumped);
    std::optional<bool> EventOperation(uint8_t op, bool& jumped);
    std::optional<bool> ShipChoiceOperation(uint8_t op, bool& jumped);
    std::optional<bool> SettingsOperation(uint8_t op, bool& jumped);
    std::optional<bool> PirateOperation(uint8_t op, bool& jumped);
    // The merchant or town a register names; none for a negative or unknown index.
    static CMerchant* MerchantOf(int32_t index);
    static CTown* TownOf(int32_t index);
    static uint32_t HumanMerchantCount();
    void PostMissionLetter();
    std::string Expand(uint32_t& at, uint8_t header[16]);

    CEventQueue& m_queue;
    uint16_t m_slot;
    const std::vector<uint8_t>& m_script;
    uint32_t m_at = 0;
    uint32_t m_count = 0;
    bool m_broken = false;
    int32_t m_scratch = 0;
};

} // namespace mission_detail
