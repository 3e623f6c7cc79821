/*
 * Tells who donated a building to the town and, for wells, hospitals and chapels, how well the
 * town is provided for. Open notes the town and cell, looks up the donor and takes the first
 * count; Update counts again while the dialog is visible and redraws when a compared count has
 * changed. DrawContent puts the text together from those stored figures, using rating functions
 * that work on plain numbers alone.
 */
#include "buildings/DonatedBuildingDialog.h"

#include <algorithm>
#include <cstdio>

#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint8_t kHospitalType = 41;
constexpr uint8_t kMintType = 42;
constexpr uint8_t kSchoolType = 43;
constexpr uint8_t kChapelType = 44;
// Lets FindOwner accept any building type at the cell. As an owner, the same number means that
// nobody was found.
constexpr uint8_t kAnyType = 255;

// Text beyond 511 characters is cut off. The arguments go to a C variadic function, so they must
// be plain numbers or C strings that match the format; a std::string has to be passed through
// c_str().
std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

// An index outside the table takes the nearest word: -1 reads "very bad", 7 "very good".
const char* CDonatedBuildingDialog::QualityWord(int32_t index) {
    static const char* const kWords[4] = {"very bad", "bad", "satisfactory", "very good"};
    return kWords[std::clamp(index, 0, 3)];
}

// Takes the wells per 2000 inhabitants, rounded to nearest by adding half the population. 5 wells
// for 4000 people give (10000 + 2000) / 4000 = 3, hence index 2, "satisfactory". Results 0 and 1
// both give index 0, and 4 or more give 3.
int32_t CDonatedBuildingDialog::WaterSupplyIndex(int32_t wells, int32_t population) {
    if (population <= 0) return 0;
    const int64_t q = (2000LL * wells + population / 2) / population;
    if (q >= 4) return 3;
    return q >= 1 ? static_cast<int32_t>(q - 1) : 0;
}

// Rounds down, so 199 of 200 cells read 99 and 100 appears only when every cell is improved. A
// town without road cells has 0.
int32_t CDonatedBuildingDialog::RoadShare(int32_t improved, int32_t total) {
    if (improved >= total && total > 0) return 100;
    return total > 0 ? improved * 100 / total : 0;
}

// Rates from 2 to 5 by two scores of 0 to 4, one for buildings per head and one for roads. One
// building for 5000 people scores 4 and 30 of 60 road cells score 2, so q is 3 * 5 = 15 and the
// rating 4. A town without people gets the lowest.
int32_t CDonatedBuildingDialog::PlagueRating(int32_t finishedBuildings, int32_t population, int32_t improved,
                                             int32_t total) {
    if (population <= 0) return 2;
    const int64_t c = std::min<int64_t>(4, static_cast<int64_t>(finishedBuildings) * 20000 / population);
    const int64_t r = total > 0 ? std::min<int64_t>(4, static_cast<int64_t>(improved) * 4 / total) : 0;
    // Adding 1 keeps a zero on one side from wiping out the other. Perfect roads without any
    // building still reach 5 and so rating 3, but no higher.
    const int64_t q = (r + 1) * (c + 1);
    return q < 5 ? 2 : q < 12 ? 3 : q < 19 ? 4 : 5;
}

std::string CDonatedBuildingDialog::WellsText(int32_t wells, const char* word) {
    // Zero wells take the plural sentence below.
    if (wells == 1)
        return Format("\\f1_\nThere is one well in this town.\nThe water supply by wells in this town is %s.",
                      word);
    return Format("\\f1_\nThere are %i wells in this town.\nThe water supply by wells in this town is %s.",
                  wells, word);
}

// Takes the hospitals, the chapels, the improved share of the roads in percent and the quality
// word. Zero, one and several need different wording, and each sentence lists its values in its
// own order, so the arguments must follow the placeholders of that sentence. With neither building
// the text speaks of 0 hospitals.
std::string CDonatedBuildingDialog::PlagueText(int32_t h, int32_t c, int32_t p, const char* w) {
    if (c == 0) {
        if (h == 1)
            return Format(
                "\\f1_\nThis town has a hospital and %i%% of the roads and paths are improved.\nThe plague "
                "prevention measures in this town are %s through provision of hospitals, chapels and road "
                "drainage ditches.",
                p, w);
        return Format(
            "\\f1_\nThis town has %i hospitals and %i%% of the roads and paths are improved.\nVia provision "
            "of hospitals and road drainage this town's plague prevention measures are deemed %s.",
            h, p, w);
    }
    if (c == 1) {
        if (h == 0)
            return Format(
                "\\f1_\nThere is one chapel in this town and %i%% of the roads and paths are improved.\nVia "
                "provision of a chapel and road drainage this town's plague prevention measures are deemed "
                "%s.",
                p, w);
        if (h == 1)
            return Format(
                "\\f1_\nThis town has one hospital and one chapel and %i%% of the roads and paths are "
                "improved.\nVia provision of a hospital, chapel and road drainage this town's plague "
                "prevention measures are deemed %s.",
                p, w);
        return Format("\\f1_\nThis town has %i hospitals and one chapel and %i%% of the roads and paths are "
                      "improved.\nVia provision of hospitals, a chapel and road drainage this town's plague "
                      "prevention measures are deemed %s.",
                      h, p, w);
    }
    if (h == 0)
        return Format(
            "\\f1_\nThis town has %i chapels and %i%% of the roads and paths are improved.\nVia provision of "
            "chapels and road drainage this town's plague prevention measures are deemed %s.",
            c, p, w);
    if (h == 1)
        return Format(
            "\\f1_\nThis town has one hospital, %i chapels and %i%% of the roads and paths are "
            "improved.\nVia "
            "provision of a hospital, chapels and road drainage this town's plague prevention measures are "
            "deemed %s.",
            c, p, w);
    return Format(
        "\\f1_\nThere are %i hospitals and %i chapels as well as %i%% of the roads and paths receiving "
        "improvement.\nVia provision of hospitals, chapels and road drainage this town's plague prevention "
        "measures are deemed %s.",
        h, c, p, w);
}

// Returns 255 when the town is unknown or no entry of the type lies at the noted cell.
uint8_t CDonatedBuildingDialog::FindOwner(uint16_t head, uint8_t type) const {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return 255;
    const size_t count = t->buildings.size();
    size_t steps = 0;
    // The entries are chained by index. An index past the end closes the chain, and the step count
    // stops the walk even if the chain should run in a circle.
    for (uint16_t i = head; i < count && steps < count; i = t->buildings[i].next, ++steps) {
        const BuildingEntry& e = t->buildings[i];
        if (e.x == m_x && e.y == m_y && (type == kAnyType || e.type == type)) return e.owner;
    }
    return 255;
}

void CDonatedBuildingDialog::Open() {
    // An open dialog keeps its town, cell and donor.
    if (IsVisible()) return;
    m_town = ShownTown();
    const int32_t* a = GetAnchor();
    m_x = a ? a[0] : -1;
    m_y = a ? a[1] : -1;
    const CTown* t = g_World.GetTown(m_town);
    m_donor = 255;
    switch (m_kind) {
    case DonatedKind::Well:
        // For a well the anchor's first number is read as the donor's merchant index, not as a
        // coordinate. Outside the merchant range the local player is named.
        m_donor = a && a[0] >= 0 && a[0] < g_World.merchantCount
                      ? static_cast<uint8_t>(a[0])
                      : static_cast<uint8_t>(g_Session.localMerchantIndex);
        break;
    case DonatedKind::Hospital:
        if (t) m_donor = FindOwner(t->townBuildingsHead, kAnyType);
        break;
    case DonatedKind::Chapel:
    case DonatedKind::Mint:
    case DonatedKind::School: {
        const uint8_t type = m_kind == DonatedKind::Mint     ? kMintType
                             : m_kind == DonatedKind::School ? kSchoolType
                                                             : kAnyType;
        if (t) {
            m_donor = FindOwner(t->townBuildingsHead, type);
            // A building still in the construction queue already has its donor, so that chain is
            // searched when the first gives nothing.
            if (m_donor == 255) m_donor = FindOwner(t->constructionQueueHead, type);
        }
        break;
    }
    }
    // A hospital or chapel with no entry at its cell is the local player's.
    if (m_donor == 255 && (m_kind == DonatedKind::Hospital || m_kind == DonatedKind::Chapel))
        m_donor = static_cast<uint8_t>(g_Session.localMerchantIndex);
    // Counted before the frame opens, so the figures are there for the first drawing.
    Count();
    OpenFrame(kInfoDialogColumns, kDonatedRows);
}

void CDonatedBuildingDialog::Count() {
    const CTown* t = g_World.GetTown(m_town);
    // Without a town the earlier figures stay as they are.
    if (!t) return;
    m_wells = t->wellCount;
    m_share = RoadShare(t->pavedRoads, t->roadCells);
    m_hospitals = m_chapels = 0;
    const size_t count = t->buildings.size();
    size_t steps = 0;
    for (uint16_t i = t->townBuildingsHead; i < count && steps < count; i = t->buildings[i].next, ++steps) {
        if (t->buildings[i].type == kHospitalType) ++m_hospitals;
        if (t->buildings[i].type == kChapelType) ++m_chapels;
    }
    // The rating goes by the town's built counters, while the hospitals and chapels named in the
    // text come from the chain walked above.
    m_rating = PlagueRating(t->hospitalsBuilt + t->chapelsBuilt, t->population, t->pavedRoads, t->roadCells);
}

void CDonatedBuildingDialog::Update() {
    CInfoDialog::Update();
    if (!IsVisible()) return;
    // Kept aside because Count overwrites the members.
    const int32_t wells = m_wells, share = m_share, hospitals = m_hospitals, chapels = m_chapels;
    Count();
    // Each kind compares only counts that its own text mentions. The mint and the school show a
    // fixed sentence and never redraw from here.
    const bool changed = m_kind == DonatedKind::Well ? wells != m_wells
                         : m_kind == DonatedKind::Hospital || m_kind == DonatedKind::Chapel
                             ? share != m_share || hospitals != m_hospitals || chapels != m_chapels
                             : false;
    if (changed) Redraw();
}

// Empty when there is no valid donor; DrawContent then moves the second text up into its place.
std::string CDonatedBuildingDialog::DonorLine() const {
    if (m_donor >= g_World.merchantCount || !g_World.merchants) return {};
    CMerchant& m = g_World.merchants[m_donor];
    // Brings the name texts up to date before they are read below.
    m.UpdateFirstName();
    m.UpdateFamilyName();
    // Picks the set of titles: 0 for a woman, 1 for a man who gave a school, 2 for any other man.
    const int32_t set = !m.male ? 0 : m_kind == DonatedKind::School ? 1 : 2;
    // The career stage is kept per town; a home town outside the array counts as stage 0.
    const uint8_t stage = m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
    // Every format below needs exactly five %s, for the article, rank adjective, title, first name
    // and family name passed at the end.
    const char* format = "";
    switch (m_kind) {
    case DonatedKind::Well:
        format = "\\f1_This well is a donation of %s %s %s %s %s.";
        break;
    case DonatedKind::Hospital:
        format = "\\f1_This hospital is a donation of %s %s %s %s %s.";
        break;
    case DonatedKind::Chapel:
        format = "\\f1_This chapel has been donated by %s %s %s %s %s";
        break;
    case DonatedKind::Mint:
        format = "\\f1_Donation from %s %s %s %s %s.";
        break;
    case DonatedKind::School:
        format = "\\f1_Donated by %s %s %s %s %s.";
        break;
    }
    // A null name becomes an empty string, as printing a null pointer with %s is undefined.
    return Format(format, "the", InfoRankAdjective(m.GetRank()), InfoCareerTitle(set, stage),
                  m.firstNameText ? m.firstNameText : "", m.familyNameText ? m.familyNameText : "");
}

void CDonatedBuildingDialog::DrawContent(int32_t dest) {
    static const char* const kTitles[5] = {"Well", "Hospital", "Chapel", "Mint", "School"};
    // The titles are indexed by the kind's number, so their order must match that of the enum.
    DrawTitle(dest, kTitles[static_cast<int32_t>(m_kind)], 40);
    const int32_t x = m_pos.x + 50, width = m_size.x - 100;
    const std::string donor = DonorLine();
    // The second text starts 20 pixels below the position ScreenBlock returns for the donor's
    // line, or at 100 from the top when there is none.
    const int32_t y =
        (donor.empty() ? m_pos.y + 80 : ScreenBlock(donor.c_str(), x, m_pos.y + 80, width)) + 20;
    const CTown* t = g_World.GetTown(m_town);
    std::string second;
    switch (m_kind) {
    case DonatedKind::Well:
        second = WellsText(m_wells, QualityWord(WaterSupplyIndex(m_wells, t ? t->population : 0)));
        break;
    case DonatedKind::Hospital:
    case DonatedKind::Chapel:
        // Ratings 2 to 5 become word indexes 0 to 3, so a rating of 4 reads "satisfactory".
        second = PlagueText(m_hospitals, m_chapels, m_share, QualityWord(m_rating - 2));
        break;
    case DonatedKind::Mint:
        second = "\\f1_This will lead to an increase in rich people in this town.";
        break;
    case DonatedKind::School:
        second = "\\f1_Increases the number of immigrants to the town.";
        break;
    }
    ScreenBlock(second.c_str(), x, y, width);
}
