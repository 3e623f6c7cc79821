#pragma once
// The pieces the letter and chronicle texts are made of: names looked up by index (an index
// that names nothing gives an empty name), the payload's bytes and words, and a growing text.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "events/PlayerMessage.h"

namespace letters {

// A growing text; formats with the program's positional formatter.
class Text {
public:
    void Add(const char* piece) { m_text += piece ? piece : ""; }
    void Add(const std::string& piece) { m_text += piece; }
    void Format(const char* format, ...);
    void Number(int64_t value) { m_text += std::to_string(value); }
    std::string& Str() { return m_text; }

private:
    std::string m_text;
};

const char* T(uint32_t town);    // town name
const char* TAV(uint32_t town);  // the town's tavern
const char* FN(uint32_t index);  // first name; bit 7 a female name
const char* LN(uint32_t index);  // family name
const char* SN(uint32_t index);  // ship name by name index
std::string SHIP(uint32_t ship); // own name of a ship record
const char* CaptFirst(uint32_t captain);
const char* CaptFamily(uint32_t captain);
bool IsMerchant(uint32_t merchant);
bool IsTown(uint32_t town);
const char* MerchFirst(uint32_t merchant);
const char* MerchFamily(uint32_t merchant);
bool MerchMale(uint32_t merchant);
// The local player.
uint32_t Me();
const char* MeFirst();
const char* MeFamily();
bool MeMale();

const char* ShipA(uint32_t type);
const char* ShipThe(uint32_t type);
const char* ShipLow(uint32_t type);
const char* Adjective(uint32_t index);
// The chronicle's rank and adjective lists.
const char* Rank2(uint32_t index);
const char* AdjectiveX(uint32_t index);

// The payload as the texts name it.
struct Payload {
    explicit Payload(const PlayerMessage& l) : letter(l) {}
    uint8_t b(int i) const { return letter.payload[i]; }
    uint16_t w(int i) const {
        return static_cast<uint16_t>(letter.payload[2 * i] | (letter.payload[2 * i + 1] << 8));
    }
    uint32_t d(int i) const {
        return static_cast<uint32_t>(w(2 * i) | (static_cast<uint32_t>(w(2 * i + 1)) << 16));
    }
    int32_t sd(int i) const { return static_cast<int32_t>(d(i)); }
    const PlayerMessage& letter;
};

// "%u\B %s" or "%u\L %s" by the kind of the goods.
const char* GoodsAmountFormat(uint32_t good);

// Why a Hanse day was called against a town, by the diet's reason kind (the good named for an
// export tax); empty for a kind without a reason.
std::string DietReason(uint32_t kind, const char* good);

} // namespace letters
