/*
 * Turns a merchant's rank and career stage into fixed English titles. Each lookup limits its value
 * to the last table entry, so a stage of 9 reads as 7 and gives "Alderman". The returned pointers
 * refer to static text that callers must not free.
 */
#include <algorithm>

#include "world/Merchant.h"

namespace {
const char* const kRankAdjectives[15] = {"inexperienced", "well-mannered", "competent",     "experienced",
                                         "successful",    "clever",        "sophisticated", "unbelievable",
                                         "impetuous",     "brave",         "daring",        "courageous",
                                         "aggressive",    "ruthless",      "dangerous"};
// By sex byte (0 female, 1 male), then career stage.
const char* const kCareerTitles[2][8] = {
    {"shopkeeper", "trader", "merchant", "travelling merchant", "Councillor", "Korvadine", "Lady Mayoress",
     "Alderman"},
    {"shopkeeper", "trader", "merchant", "travelling merchant", "Councillor", "Korvadine", "Lord Mayor",
     "Alderman"},
};
} // namespace

const char* CMerchant::GetRankAdjective() const {
    return kRankAdjectives[std::min<uint8_t>(GetRank(), 14)];
}

const char* CMerchant::GetCareerTitle() const {
    // A home town outside the merchant towns has no careerStage element; stage 0 then gives
    // "shopkeeper".
    const uint8_t stage = homeTown < MERCHANT_TOWNS ? careerStage[homeTown] : 0;
    return kCareerTitles[male ? 1 : 0][std::min<uint8_t>(stage, 7)];
}

const char* CareerTitleOf(bool male, uint32_t stage) {
    return kCareerTitles[male ? 1 : 0][std::min<uint32_t>(stage, 7)];
}
