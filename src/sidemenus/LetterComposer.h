#pragma once
// The full texts of the player's letters and of the chronicle of public news, composed from a
// letter's type and payload bytes at the moment they are shown. Composing reads the game state
// and changes nothing; what a shown letter asks of the game (mark read, close a loan letter for
// answers, centre the sea map) the caller does.
#include <cstdint>
#include <string>
#include <vector>

struct PlayerMessage;

inline constexpr uint32_t kRewriteNever = 0xFFFFFFFFu;

struct ComposedLetter {
    std::string text;
    std::vector<std::string> captions;
    uint8_t official = 0;
    uint8_t sealMerchant = 255;
    uint8_t sealColour1 = 0;
    uint8_t sealColour2 = 0;
    uint8_t sealTown = 255;
    float aspect = 1.375f;
    // World tick at which the letter must be composed again (an answer deadline passes).
    uint32_t rewriteTick = kRewriteNever;
    // A loan letter whose loan is gone: the caller closes it for answers.
    bool closeForAnswers = false;
    // A sunken ship's letter centres the sea map here when it is shown.
    bool centreMap = false;
    int32_t mapX = 0;
    int32_t mapY = 0;
};

// What the composer needs beside the letter itself.
struct LetterContext {
    uint16_t slot = 0xFFFF;   // the letter's index in the message queue
    const char* rowDate = ""; // the list's date text of the letter ("dd.mm.yyyy")
    uint32_t worldTick = 0;
    uint32_t mapPicture = 0; // picture handle of a map letter's excerpt, 0 none
};

// False when the letter's type has no text of its own (nothing is shown, it stays unread).
bool ComposeLetter(const PlayerMessage& letter, const LetterContext& context, ComposedLetter& out);

// The public news of the general list as one dated text, newest first.
std::string ComposeChronicle();

// The news of a town's harvest (letter 9), as the chronicle and the letter both tell it.
struct HarvestLetter;
std::string HarvestNews(const HarvestLetter& harvest, uint8_t town);

// The list's date text of a letter: "dd.mm.yyyy".
std::string FormatLetterDate(const PlayerMessage& letter);

// Vocabulary words by index; an index outside a table gives an empty word.
const char* GoodsWord(uint32_t index);
const char* RankWord(uint32_t index);
const char* AdjectiveWord(uint32_t index);
const char* MonthWord(uint32_t index);
const char* MonthShortWord(uint32_t index);
const char* BuildingWord(uint32_t index);

// The goods of a prince's loan, e.g. "5\B beer, 3\L timber and 2\L grain".
std::string FormatGoodsLoanText(uint8_t beer, uint8_t ironGoods, uint8_t timber, uint8_t pitch,
                                uint8_t grain);
