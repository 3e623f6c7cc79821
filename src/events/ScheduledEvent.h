#pragma once
// One scheduled game event: a due tick, a link in its list, a type and 16 parameter bytes.
// The record is saved as it stands, so its layout is part of the save format.
#include <cstddef>
#include <cstdint>
#include <cstring>

enum EventType : uint16_t {
    EREIGNIS_PFEFFER = 0,
    EREIGNIS_KREDITE = 1,
    EREIGNIS_BM_WAHL = 2,
    EREIGNIS_CONTROL = 3,
    EREIGNIS_HANDLER = 4,
    EREIGNIS_ANKLAGE = 5,
    EREIGNIS_WERFTQUALITAET = 6,
    EREIGNIS_STADTFEST = 7,
    EREIGNIS_KAPITAENUPDATE = 8,
    EREIGNIS_MISSERNTE = 9,
    EREIGNIS_VERSTEIGERUNG = 10,
    EREIGNIS_SCHIFFNEUBAU = 11,
    EREIGNIS_GEBURTSTAG = 12,
    EREIGNIS_WETTERKONTROLLE = 13,
    EREIGNIS_ENDBEDINGUNG = 14,
    EREIGNIS_EINBRECHER = 15,
    EREIGNIS_REISENDER = 16,
    EREIGNIS_LIEFERUNG = 17,
    EREIGNIS_EXPEDITION = 18,
    EREIGNIS_SPIELERANGEBOT = 19,
    EREIGNIS_HOTSEATSPIELER = 20,
    EREIGNIS_SPIELERHEIRAT = 21,
    EREIGNIS_WERBER = 22,
    EREIGNIS_NEUEBRAUT = 23,
    EREIGNIS_ANTEILE = 24,
    EREIGNIS_KREDITUPDATER = 25,
    EREIGNIS_NEUESEELEUTE = 26,
    EREIGNIS_MISSION = 27,
    EREIGNIS_SEUCHEINDERSTADT = 28,
    EREIGNIS_FEUERINDERSTADT = 29,
    EREIGNIS_AKTIONDERSTADT = 30,
    EREIGNIS_STADTLOGIK = 31,
    EREIGNIS_AELDERMANNWAHL = 32,
    EREIGNIS_HANSETAG = 33,
    EREIGNIS_STADTANGEBOTE = 34,
    EREIGNIS_BOYKOTT = 35,
    EREIGNIS_BLOCKADE = 36,
    EREIGNIS_TURMFEUER = 37,
    EREIGNIS_BELAGERUNGSFEUER = 38,
    EREIGNIS_KAPITAEN_ABSCHIED = 39,
    EREIGNIS_KAPITAEN_ABWERBEN = 40,
    EREIGNIS_KAPITAEN_FREIGEBEN = 41,
    EREIGNIS_NEUES_KONTOR = 42,
    EREIGNIS_NEUES_SCHIFF = 43,
    EREIGNIS_NEUES_GEWERBE = 44,
    EREIGNIS_HOTSEATGEBOT = 45,
    EREIGNIS_STADTRATSSITZUNG = 46,
    EREIGNIS_DARLEHENGEBERCONTROL = 47,
    EREIGNIS_HANSETAGGRUND = 48,
    EREIGNIS_BESONDERESTEUER = 49,
    EREIGNIS_ELDERMANNAUFGABE = 50,
    EREIGNIS_NORMALEINBRUCH = 51,
    EREIGNIS_KRIEGSFLOTTE = 52,
    EREIGNIS_EISFELDENDE = 53,
    EREIGNIS_HAUS_VERSTEIGERUNG = 54,
    EREIGNIS_STADTSTRAFE_ENDE = 55,
    EREIGNIS_DENKMAL_ENTSCHEIDUNG = 56,
    EREIGNIS_AUTO_MAUER_ERWEITERUNG = 57,
};

constexpr uint16_t EVENT_TYPE_COUNT = 58;
constexpr uint16_t EVENT_FREE = 0xFFFF;
constexpr uint16_t EVENT_NONE = 0xFFFF;

// Offsets of the owned-block fields (record offsets).
constexpr size_t MISSION_TEXT_REF = 8;    // type 27: the mission text (bound, not owned)
constexpr size_t MISSION_WORDS = 12;      // type 27: handle of the owned word array
constexpr size_t MISSION_NUMBER = 16;     // type 27: u16
constexpr size_t MISSION_WORD_COUNT = 18; // type 27: u16
constexpr size_t WAR_FLEET_LIST = 8;      // type 52: handle of the owned fleet list
constexpr size_t WAR_FLEET_STATE = 21;    // type 52: state byte; 7 and above own the list
constexpr uint8_t WAR_FLEET_STATE_WITH_LIST = 7;

struct ScheduledEvent {
    uint32_t due = 0;
    uint16_t next = EVENT_NONE;
    uint16_t type = EVENT_FREE;
    uint8_t params[16] = {};

    // Parameter access by record offset (8..23), little-endian as saved; an access that
    // would leave the record reads 0 and writes nothing.
    uint8_t U8(size_t offset) const { return InRange(offset, 1) ? params[offset - 8] : 0; }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(Read(offset, 2)); }
    uint32_t U32(size_t offset) const { return static_cast<uint32_t>(Read(offset, 4)); }
    float F32(size_t offset) const {
        uint32_t bits = U32(offset);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    void SetU8(size_t offset, uint8_t v) { Write(offset, v, 1); }
    void SetU16(size_t offset, uint16_t v) { Write(offset, v, 2); }
    void SetU32(size_t offset, uint32_t v) { Write(offset, v, 4); }
    void SetF32(size_t offset, float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        SetU32(offset, bits);
    }

private:
    static bool InRange(size_t offset, size_t width) { return offset >= 8 && offset + width <= 24; }
    uint64_t Read(size_t offset, size_t width) const {
        if (!InRange(offset, width)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i)
            v |= static_cast<uint64_t>(params[offset - 8 + i]) << (8 * i);
        return v;
    }
    void Write(size_t offset, uint32_t v, size_t width) {
        if (!InRange(offset, width)) return;
        for (size_t i = 0; i < width; ++i)
            params[offset - 8 + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};
static_assert(sizeof(ScheduledEvent) == 24);

// One ship lent to the League's war fleet (type 52); outcome 255 in the first entry stands for
// no ship at all.
struct WarFleetEntry {
    uint8_t outcome = 255;
    uint8_t merchant = 255;
    int16_t nameIndex = 0;
};
