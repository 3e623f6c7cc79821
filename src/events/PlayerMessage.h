#pragma once
// One letter: its date, type, subject, list link and eight payload bytes. Text and mission
// letters keep their texts in blocks that the message queue owns, referred to by handle.
#include <cstddef>
#include <cstdint>
#include <vector>

enum LetterType : uint8_t {
    BRIEFSINN_NEUESSCHIFF = 0,
    BRIEFSINN_SCHIFFREP_OK = 1,
    BRIEFSINN_SCHIFFREP_KO = 2,
    BRIEFSINN_NEUESHAUS = 3,
    BRIEFSINN_KAPITAEN = 4,
    BRIEFSINN_UNKAPITAEN = 5,
    BRIEFSINN_KARRIERESTUFE = 6,
    BRIEFSINN_MELDUNG_AUTOHANDEL = 7,
    BRIEFSINN_MISSERNTE_PL = 8,
    BRIEFSINN_MISSERNTE_CH = 9,
    BRIEFSINN_ANKLAGE_TEXT = 10,
    BRIEFSINN_HANSETAG = 11,
    BRIEFSINN_JOINGILDE = 12,
    BRIEFSINN_NEUESKONTOR = 13,
    BRIEFSINN_WOHNORTWECHSEL = 14,
    BRIEFSINN_MONATSKOSTEN = 15,
    BRIEFSINN_MONATSMIETEN = 16,
    BRIEFSINN_MONATSTEUERN = 17,
    BRIEFSINN_SCHULDENREPAY = 18,
    BRIEFSINN_PFAENDUNG = 19,
    BRIEFSINN_NEUBAUSTREICHEN = 20,
    BRIEFSINN_EINBRUCH_OK = 21,
    BRIEFSINN_EINBRUCH_KO = 22,
    BRIEFSINN_REISENDER_START = 23,
    BRIEFSINN_REISENDER_STOP = 24,
    BRIEFSINN_ANKLAGE_INFO = 25,
    BRIEFSINN_LIEFERUNG = 26,
    BRIEFSINN_SCHIFFSINKT = 27,
    BRIEFSINN_EXPEDITION_ENTDECKUNG = 28,
    BRIEFSINN_EXPEDITION_ENDET = 29,
    BRIEFSINN_SPIELERANGEBOTVON = 30,
    BRIEFSINN_SPIELERANGEBOTAN = 31,
    BRIEFSINN_EINBRUCH_XX = 32,
    BRIEFSINN_WERBER_1STBRIEF = 33,
    BRIEFSINN_WERBER_2NDBRIEF = 34,
    BRIEFSINN_HEIRAT = 35,
    BRIEFSINN_FEIER = 36,
    BRIEFSINN_MITGIFT = 37,
    BRIEFSINN_RUECKZAHLUNG = 38,
    BRIEFSINN_DIVIDENDE = 39,
    BRIEFSINN_DIVIDENDENIX = 40,
    BRIEFSINN_SEESCHLACHTTEXT = 41,
    BRIEFSINN_SEESCHLACHTINFO = 42,
    BRIEFSINN_WERBER_ZUSPAET = 43,
    BRIEFSINN_VERSTEIGERT = 44,
    BRIEFSINN_VERSTEIGERT_ID = 45,
    BRIEFSINN_VERSTEIGERT_NO = 46,
    BRIEFSINN_STADTMAUER_ZAHLEN = 47,
    BRIEFSINN_PIRAT_ZAHLT_ANTEIL = 48,
    BRIEFSINN_KONVOI_PRAEMIE = 49,
    BRIEFSINN_KONVOI_BEZAHLT = 50,
    BRIEFSINN_HEIRATDATUM = 51,
    BRIEFSINN_EXPEDITIONSVERLUST = 52,
    BRIEFSINN_HUNGERSNOT = 53,
    BRIEFSINN_STADTMAUER_PRAEMIE = 54,
    BRIEFSINN_BELAGERUNGSSTEUER = 55,
    BRIEFSINN_BELAGERUNGSENDE = 56,
    BRIEFSINN_SEEBELAG_SIEG = 57,
    BRIEFSINN_SEEBELAG_VERL = 58,
    BRIEFSINN_AUSLIEGERSHIP = 59,
    BRIEFSINN_MISSION_OEFFENTLICH = 60,
    BRIEFSINN_MISSION_AMTLICH = 61,
    BRIEFSINN_MISSION_PERSOENLICH = 62,
    BRIEFSINN_MISSION_AUTOMATISCH = 63,
    BRIEFSINN_MISSION_UNSICHTBARE = 64,
    BRIEFSINN_PIRATENJAGD = 65,
    BRIEFSINN_PIRATENJAGDEX = 66,
    BRIEFSINN_PLUENDERUNG = 67,
    BRIEFSINN_MISSIONSREISENDER = 68,
    BRIEFSINN_MISSIONSKARTENEU = 69,
    BRIEFSINN_MISSIONSKARTE = 70,
    BRIEFSINN_MEISTERWAHL = 71,
    BRIEFSINN_BOYKOTTBEFEHL = 72,
    BRIEFSINN_MEISTERZAHLTSOLD = 73,
    BRIEFSINN_FREISPRUCH = 74,
    BRIEFSINN_URTEIL = 75,
    BRIEFSINN_BOYKOTTVERGESSEN = 76,
    BRIEFSINN_KAPITAENAUFSTIEG = 77,
    BRIEFSINN_KAPITAEN_KEININERESSE = 78,
    BRIEFSINN_KAPITAEN_ZUBILLIG = 79,
    BRIEFSINN_KAPITAEN_KUENDIGUNG = 80,
    BRIEFSINN_KAPITAEN_BEWERBUNG = 81,
    BRIEFSINN_KAPITAEN_ALTER = 82,
    BRIEFSINN_BELAGERUNGSANFANG = 83,
    BRIEFSINN_PIRATENKILL = 84,
    BRIEFSINN_MEISTERWAHL_CHRONIK = 85,
    BRIEFSINN_AMERIKA = 86,
    BRIEFSINN_ELDERWAHL_CHRONIK = 87,
    BRIEFSINN_PEST = 88,
    BRIEFSINN_FEUER = 89,
    BRIEFSINN_LIEFERUNG_OK = 90,
    BRIEFSINN_LIEFERUNG_KO = 91,
    BRIEFSINN_BOYKOTTENDE = 92,
    BRIEFSINN_ERSTEIGERT = 93,
    BRIEFSINN_KEINAUFSTIEG_A = 94,
    BRIEFSINN_KEINAUFSTIEG_B = 95,
    BRIEFSINN_KONTORBAU = 96,
    BRIEFSINN_KONTORAUSBAU = 97,
    BRIEFSINN_ZAHLEDIVIDENDE = 98,
    BRIEFSINN_EXPEDITIONSHANDEL = 99,
    BRIEFSINN_FUERST_KREDIT_FRAGE = 100,
    BRIEFSINN_FUERST_KREDIT_ANGENOMMEN = 101,
    BRIEFSINN_WAGEN_ANGEKOMMEN = 102,
    BRIEFSINN_WAGEN_UMKEHR = 103,
    BRIEFSINN_WAGEN_UEBERFALLEN = 104,
    BRIEFSINN_WAGEN_AUFGELOEST = 105,
    BRIEFSINN_PIRAT_ZAHLT_ANTEIL_STADT = 106,
    BRIEFSINN_RATSSITZUNG = 107,
    BRIEFSINN_SONDERSTEUER = 108,
    BRIEFSINN_ELDERMANNANWAERTER = 109,
    BRIEFSINN_PIRATENNESTPOS = 110,
    BRIEFSINN_AUFGABEFERTIG = 111,
    BRIEFSINN_AUFGABEIST_KO = 112,
    BRIEFSINN_MISSION_KNEIPENTYP = 113,
    BRIEFSINN_KAMPFINFO_MISSION = 114,
    BRIEFSINN_KONTORBEKLAUT = 115,
    BRIEFSINN_DIEBGEFASST = 116,
    BRIEFSINN_LAGERFEUER = 117,
    BRIEFSINN_HANSETAG_GRUND = 118,
    BRIEFSINN_HAUSVERSTEIGERT = 119,
    BRIEFSINN_HANSETAG_ANKUENDIGUNG = 120,
    BRIEFSINN_KREDIT_PFAENDEN = 121,
    BRIEFSINN_KIND = 122,
    BRIEFSINN_DENKMAL = 123,
    BRIEFSINN_VERWALTERAUFSTIEG = 124,
    BRIEFSINN_HAUSERSTEIGERT_ID = 125,
    BRIEFSINN_HAUSVERSTEIGERT_NO = 126,
    BRIEFSINN_HAUSERSTEIGERT = 127,
    BRIEFSINN_LANDHANDEL = 128,
    BRIEFSINN_HOLKERLAUBT = 129,
    BRIEFSINN_KONTORERLAUBT = 130,
    BRIEFSINN_KIPFAENDUNG = 131,
    BRIEFSINN_PIRATENNESTINFO = 132,
};

constexpr uint8_t LETTER_TYPE_COUNT = 134;
constexpr uint8_t LETTER_EMPTY = 255;
constexpr uint8_t LETTER_UNREAD = 0x80;
constexpr uint8_t LETTER_NOTICE_PENDING = 0x40;
constexpr uint8_t LETTER_MONTH_MASK = 0x3F;
constexpr uint16_t LETTER_NONE = 0xFFFF;

struct PlayerMessage {
    uint8_t day = 0;
    uint8_t month = LETTER_UNREAD; // month 0..11, with the unread and notice-pending bits
    uint16_t year = 0xFFFF;
    uint8_t type = LETTER_EMPTY;
    uint8_t subject = 255;
    uint16_t next = LETTER_NONE;
    uint8_t payload[8] = {};

    // Payload access by record offset (8..15), little-endian; outside the payload reads 0.
    uint8_t U8(size_t offset) const { return offset >= 8 && offset < 16 ? payload[offset - 8] : 0; }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8)); }
    uint32_t U32(size_t offset) const {
        return offset >= 8 && offset + 4 <= 16 ? static_cast<uint32_t>(U16(offset) | (U16(offset + 2) << 16))
                                               : 0;
    }
    void SetU8(size_t offset, uint8_t v) {
        if (offset >= 8 && offset < 16) payload[offset - 8] = v;
    }
    void SetU16(size_t offset, uint16_t v) {
        if (offset < 8 || offset + 2 > 16) return;
        SetU8(offset, static_cast<uint8_t>(v));
        SetU8(offset + 1, static_cast<uint8_t>(v >> 8));
    }
    void SetU32(size_t offset, uint32_t v) {
        if (offset < 8 || offset + 4 > 16) return;
        SetU16(offset, static_cast<uint16_t>(v));
        SetU16(offset + 2, static_cast<uint16_t>(v >> 16));
    }
    uint8_t Month() const { return month & LETTER_MONTH_MASK; }
    bool IsUnread() const { return (month & LETTER_UNREAD) != 0; }
};
static_assert(sizeof(PlayerMessage) == 16);

// The texts that go with a text or mission letter when it is posted; the queue copies them
// for every letter it delivers, so the poster keeps and drops its own.
struct LetterBlocks {
    // Mission letters: the 16-byte header (its first word, the text length, is set on copy).
    uint8_t header[16] = {};
    // Title, NUL, body and trailing NULs for mission letters; the text of a text letter.
    std::vector<uint8_t> text;
};

// Text letters carry +8 the text block and +12 its length.
bool IsTextLetter(uint8_t type);
// Mission letters carry +8 the header block and +12 the text block.
bool IsMissionLetter(uint8_t type);
// 1 official writing, 2 personal letter, 3 trading information, 4 always, 0 never.
uint8_t GetLetterCategory(uint8_t type);
// The title a news line shows; empty for types without one and for unknown types.
const char* GetLetterTitle(uint8_t type);
