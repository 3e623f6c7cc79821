/*
 * Runs a list dialog in which the player picks a good, town, trader, offer item or trade route
 * file, and returns the pick through pointers held in the request. The owner fills the request
 * fields, and Open then joins a screen, prepares the list and marks the result as open. A click
 * writes the output first, then the result, and closes last, because Close turns a result that is
 * still open into "closed" and empties the lists. Overwriting or deleting a route first raises a
 * question, and AnswerConfirmation finishes that step.
 */
#include "gamescreen/ChoiceListParchment.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

// Indexed by criterion, so changing the order changes which caption a request shows.
const char* const g_ChoiceSortCaptions[CHOICE_SORT_CRITERIA] = {
    "according to population", "ship's movements",
    "according to production", "stock",
    "according to wealth",     "according to loading capacity",
    "according to popularity",
};

namespace {
// A relative path, so it depends on the working directory. Listing and deleting both use it and
// must stay on the same folder.
constexpr const char* kRouteFolder = "./save/AutoRoute";
constexpr const char* kShipTypeNames[4] = {"snaikka", "crayer", "cog", "hulk"};
// Indexed by kind, so the order has to follow the kind values.
constexpr const char* kHeadings[5] = {"choose goods", "choose town", "choose trader", "choose offer",
                                      "Trade route"};

// The town count and the size of the name table are separate limits, and an index must pass both
// before the table is read.
std::string TownName(uint32_t town) {
    if (town >= g_World.townCount || town >= NAME_TOWN_SLOTS) return std::string();
    const char* name = g_NameLists.townNameOf[town];
    return name ? std::string(name) : std::string();
}

// Names go into std::string and strcmp, neither of which accepts a null pointer.
const char* Text(const char* text) {
    return text ? text : "";
}
} // namespace

CChoiceListParchment::CChoiceListParchment() : CDialogBG("CDialogBG") {}

CChoiceListParchment::~CChoiceListParchment() {
    m_confirm.Close();
    RemoveWidgets();
}

CString CChoiceListParchment::GetClassName() const {
    return CDialogBG::GetClassName();
}

bool CChoiceListParchment::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "Parchment%i", number);
    m_fontId = g_IniCache.GetInt(section, "Font", 0, file);
    m_scrollId = g_IniCache.GetInt(section, "ScrollID", 0, file);
    m_list.GetScrollbar().Load(file, m_scrollId);
    LoadWidgets();
    ClearRequest();
    return true;
}

// The pointers are dropped along with the lists, so a new request cannot write into variables that
// belonged to an earlier one.
void CChoiceListParchment::ClearRequest() {
    kind = CHOICE_GOODS;
    entries.clear();
    names.clear();
    offerGoods.clear();
    offerShips.clear();
    sortValues.clear();
    noneRow = false;
    result = nullptr;
    output = nullptr;
    outputName = nullptr;
    currentName.clear();
    criterion = 0;
}

// The first screen found wins: the game screen, then the main screen of the parchment services,
// then whichever screen is active.
CScreen* CChoiceListParchment::HubScreen() const {
    if (g_pGameScreen) return g_pGameScreen;
    if (g_Parchments.services.mainScreen) return g_Parchments.services.mainScreen;
    return g_ScreenList.GetActiveScreen();
}

void CChoiceListParchment::ListRouteFiles() {
    names.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code forms keep a missing folder from throwing: the loop body is then never
    // entered and the list stays empty.
    for (fs::directory_iterator it(kRouteFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        // Lowered only for the comparison. The unsigned char parameter matters because tolower is
        // undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".rou") continue;
        names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
}

std::string CChoiceListParchment::EntryName(uint8_t entry) const {
    switch (kind) {
    case CHOICE_GOODS:
        return entry < kGoodCount ? Text(g_goods[entry].name) : "";
    case CHOICE_TOWN:
        return TownName(entry);
    case CHOICE_TRADER: {
        if (entry >= g_World.merchantCount) return "no trader";
        const CMerchant* m = g_World.GetMerchant(entry);
        std::string text = std::string(Text(g_NameLists.GetFirstName(m->firstName))) + " " +
                           Text(g_NameLists.GetFamilyName(m->familyName));
        // The home town is added in brackets only when its index is valid.
        if (m->homeTown < g_World.townCount) text += " (" + TownName(m->homeTown) + ")";
        return text;
    }
    default:
        return std::string();
    }
}

// Traders are compared by family name and then by first name, though they are shown first name
// first. Equal names give false both ways, which keeps the sorts from swapping them. If either
// index is no valid trader, the shown texts are compared instead.
bool CChoiceListParchment::NameBefore(uint8_t a, uint8_t b) const {
    if (kind == CHOICE_TRADER && a < g_World.merchantCount && b < g_World.merchantCount) {
        const CMerchant* ma = g_World.GetMerchant(a);
        const CMerchant* mb = g_World.GetMerchant(b);
        const int family = std::strcmp(Text(g_NameLists.GetFamilyName(ma->familyName)),
                                       Text(g_NameLists.GetFamilyName(mb->familyName)));
        if (family != 0) return family < 0;
        return std::strcmp(Text(g_NameLists.GetFirstName(ma->firstName)),
                           Text(g_NameLists.GetFirstName(mb->firstName))) < 0;
    }
    return EntryName(a) < EntryName(b);
}

// Bubble sorts with early exit, carrying the sort values along, so equal keys keep their order.
void CChoiceListParchment::SortByName() {
    // The values move along only when there is one for each entry; otherwise the same index could
    // run past their end.
    const bool values = sortValues.size() == entries.size();
    // Each pass settles the last place of its range, so the range shrinks by one. The test pass >
    // 1 also covers an empty list.
    for (size_t pass = entries.size(); pass > 1; --pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < pass; ++i) {
            if (NameBefore(entries[i + 1], entries[i])) {
                std::swap(entries[i], entries[i + 1]);
                if (values) std::swap(sortValues[i], sortValues[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

// Sorts from the largest value down. Values 3, 9, 5 become 9, 5, 3 in the first pass, and the
// second finds nothing to swap and stops.
void CChoiceListParchment::SortByValue() {
    if (sortValues.size() != entries.size()) return;
    for (size_t pass = entries.size(); pass > 1; --pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < pass; ++i) {
            if (sortValues[i + 1] > sortValues[i]) {
                std::swap(entries[i], entries[i + 1]);
                std::swap(sortValues[i], sortValues[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

void CChoiceListParchment::Open() {
    m_screen = HubScreen();
    // Added only if not already a child, so opening again does not insert the dialog twice.
    if (m_screen && m_screen->FindChild(this) < 0) m_screen->AddChild(this);
    m_open = true;
    if (kind == CHOICE_ROUTE) {
        // The files must be listed before the edit text is set, because SetEditText looks the
        // title up in names to set m_exists.
        ListRouteFiles();
        m_protected = currentName.empty();
        m_editText = currentName;
        SetEditText(m_editText);
    }
    // Offers keep the order given, since their rows are matched to groups by position. Routes were
    // sorted while being listed.
    if (kind <= CHOICE_TRADER) SortByName();
    // Values that do not match the entries one to one are dropped, and ClickSort then does
    // nothing.
    if (sortValues.size() != entries.size()) sortValues.clear();
    if (criterion < 0 || criterion >= CHOICE_SORT_CRITERIA) criterion = 0;
    m_sortedByName = true;
    Layout();
    CParchmentBase::Open();
    m_sortedByName = true;
    m_hoverRow = -1;
    m_fileRow = -1;
    m_confirmPending = false;
    m_pending = PENDING_NONE;
    SetResult(CHOICE_RESULT_OPEN);
}

void CChoiceListParchment::Close() {
    m_confirm.Close();
    RemoveWidgets();
    m_list.Reset();
    // Only an open dialog leaves its screen and reports a close; a second call merely repeats the
    // clearing.
    if (m_open) {
        if (m_screen && m_screen->FindChild(this) >= 0) m_screen->RemoveChild(this);
        CDialogBG::Close();
        // A result already set to chosen or save is kept; only one still open becomes closed.
        if (result && *result == CHOICE_RESULT_OPEN) *result = CHOICE_RESULT_CLOSED;
    }
    m_screen = nullptr;
    entries.clear();
    names.clear();
    offerGoods.clear();
    offerShips.clear();
    sortValues.clear();
    m_open = false;
    m_fileRow = -1;
    m_confirmPending = false;
    m_pending = PENDING_NONE;
}

void CChoiceListParchment::SetResult(int32_t value) {
    if (result) *result = value;
}

int32_t CChoiceListParchment::GetRowCount() const {
    switch (kind) {
    case CHOICE_ROUTE:
        return static_cast<int32_t>(names.size());
    case CHOICE_OFFER: {
        // Blank rows separate the groups that are not empty. One gold entry, three goods and two
        // ships take 1 + 1 + 3 + 1 + 2 = 8 rows, before the cap.
        const size_t groups[3] = {entries.size(), offerGoods.size(), offerShips.size()};
        size_t rows = 0;
        bool earlier = false;
        for (size_t n : groups) {
            if (n == 0) continue;
            if (earlier) ++rows;
            rows += n;
            earlier = true;
        }
        return static_cast<int32_t>(std::min<size_t>(rows, CHOICE_OFFER_MAX_ROWS));
    }
    default:
        return static_cast<int32_t>(entries.size()) + (noneRow ? 1 : 0);
    }
}

// Kind 3: the entry a row stands for (counted without spacers), -1 for a spacer, and the group.
static int32_t OfferEntryOfRow(size_t gold, size_t goods, size_t ships, int32_t row, int32_t& group);

int32_t CChoiceListParchment::OfferRow(int32_t row, int32_t& group) const {
    group = -1;
    if (kind != CHOICE_OFFER || row < 0 || row >= GetRowCount()) return -1;
    return OfferEntryOfRow(entries.size(), offerGoods.size(), offerShips.size(), row, group);
}

// Walks the groups with two counters: at counts rows including spacers, entry counts entries
// without them. With sizes 1, 3 and 2, row 0 is entry 0, row 1 is a spacer, row 2 is entry 1 in
// the goods, and row 6 is entry 4 in the ships. An empty group adds neither rows nor a spacer.
static int32_t OfferEntryOfRow(size_t gold, size_t goods, size_t ships, int32_t row, int32_t& group) {
    const size_t sizes[3] = {gold, goods, ships};
    int32_t at = 0, entry = 0;
    bool earlier = false;
    for (int32_t g = 0; g < 3; ++g) {
        const int32_t n = static_cast<int32_t>(sizes[g]);
        if (n == 0) continue;
        if (earlier) {
            if (row == at) return group = -1, -1;
            ++at;
        }
        if (row < at + n) {
            group = g;
            return entry + (row - at);
        }
        at += n;
        entry += n;
        earlier = true;
    }
    group = -1;
    return -1;
}

std::string CChoiceListParchment::GetRowText(int32_t row) const {
    if (row < 0 || row >= GetRowCount()) return std::string();
    switch (kind) {
    case CHOICE_ROUTE:
        return names[static_cast<size_t>(row)];
    case CHOICE_OFFER: {
        int32_t group = -1;
        const int32_t entry =
            OfferEntryOfRow(entries.size(), offerGoods.size(), offerShips.size(), row, group);
        if (group == 0) return "Gold";
        if (group == 1) {
            // Entries are numbered across all groups, so the sizes of the earlier groups are
            // subtracted. With one gold entry and three goods, entry 4 is ship 4 - 1 - 3 = 0.
            const ChoiceOfferGood& g = offerGoods[static_cast<size_t>(entry) - entries.size()];
            char amount[16];
            std::snprintf(amount, sizeof amount, "%i", g.amount);
            return std::string(g.good < kGoodCount ? Text(g_goods[g.good].name) : "") + " " + amount;
        }
        if (group == 2) {
            const uint16_t index =
                offerShips[static_cast<size_t>(entry) - entries.size() - offerGoods.size()];
            const CShip* s = g_FleetManager.GetShip(index);
            if (!s) return std::string();
            const char* type = s->type < 4 ? kShipTypeNames[s->type] : "";
            // The length is bounded by the field, so a name that fills it without a terminator is
            // not read past its end.
            return std::string(type) + " " + std::string(s->name, strnlen(s->name, sizeof s->name));
        }
        return std::string();
    }
    default:
        // The range check above has passed, so a row equal to the entry count can only be the
        // extra none row.
        if (static_cast<size_t>(row) == entries.size()) return kind == CHOICE_TRADER ? "no trader" : "none";
        return EntryName(entries[static_cast<size_t>(row)]);
    }
}

const char* CChoiceListParchment::GetHeading() const {
    return kind < 5 ? kHeadings[kind] : "";
}

// Names the order the next click will switch to, not the present one. The clamp keeps a criterion
// changed after Open within the table.
const char* CChoiceListParchment::GetSortCaption() const {
    return m_sortedByName ? g_ChoiceSortCaptions[std::clamp(criterion, 0, CHOICE_SORT_CRITERIA - 1)]
                          : kChoiceSortByName;
}

// A route click only marks the file and copies its title to the edit field; loading or saving
// completes the choice. The other kinds answer and close at once. Clicks are ignored while a
// question is pending.
void CChoiceListParchment::ClickRow(int32_t row) {
    if (!m_open || m_confirmPending) return;
    if (kind == CHOICE_ROUTE) {
        if (row < 0 || row >= GetRowCount()) return;
        m_fileRow = row;
        SetEditText(names[static_cast<size_t>(row)]);
        return;
    }
    // Stays CHOICE_NONE for the none row, a spacer or a row outside the list, and is written out
    // like any other choice.
    uint8_t chosen = CHOICE_NONE;
    if (kind == CHOICE_OFFER) {
        int32_t group = -1;
        const int32_t entry =
            row >= 0 && row < GetRowCount()
                ? OfferEntryOfRow(entries.size(), offerGoods.size(), offerShips.size(), row, group)
                : -1;
        // For offers the caller receives the position across all groups, not a good or ship
        // number.
        if (entry >= 0) chosen = static_cast<uint8_t>(entry);
    } else if (row >= 0 && static_cast<size_t>(row) < entries.size()) {
        chosen = entries[static_cast<size_t>(row)];
        // An invalid trader is written back as none.
        if (kind == CHOICE_TRADER && chosen >= g_World.merchantCount) chosen = CHOICE_NONE;
    }
    if (output) *output = chosen;
    SetResult(CHOICE_RESULT_CHOSEN);
    Close();
}

void CChoiceListParchment::ClickSort() {
    if (!m_open || sortValues.empty()) return;
    if (m_sortedByName)
        SortByValue();
    else
        SortByName();
    m_sortedByName = !m_sortedByName;
    // The row under the mouse now holds a different entry, so the old highlight is dropped.
    m_hoverRow = -1;
}

void CChoiceListParchment::SetEditText(const std::string& text) {
    m_editText = text;
    // The widget is written only when its text differs, which avoids setting the same text again.
    if (m_widgetsLoaded && std::string(static_cast<const char*>(m_edit.GetText())) != text)
        m_edit.SetText(text.c_str());
    // An exact match, including upper and lower case, decides whether saving has to ask first.
    m_exists = std::find(names.begin(), names.end(), text) != names.end();
}

void CChoiceListParchment::ClickLoad() {
    if (!m_open || kind != CHOICE_ROUTE || !IsLoadEnabled()) return;
    if (outputName) *outputName = m_editText;
    SetResult(CHOICE_RESULT_CHOSEN);
    Close();
}

// Writes no file itself: the title and CHOICE_RESULT_SAVE tell the owner to save. A title already
// listed only raises the question, and the dialog stays open until it is answered.
void CChoiceListParchment::ClickSave() {
    if (!m_open || kind != CHOICE_ROUTE || !IsSaveEnabled()) return;
    if (m_exists) {
        m_confirmPending = true;
        m_pending = PENDING_OVERWRITE;
        m_question = "\nThis file already exists, overwrite?";
        Ask(m_question);
        return;
    }
    if (outputName) *outputName = m_editText;
    SetResult(CHOICE_RESULT_SAVE);
    Close();
}

// Only raises the question; the file is removed in AnswerConfirmation.
void CChoiceListParchment::ClickDelete() {
    if (!m_open || kind != CHOICE_ROUTE || !IsDeleteEnabled()) return;
    m_confirmPending = true;
    m_pending = PENDING_DELETE;
    m_question = "\nDo you really want to delete this trade route?";
    Ask(m_question);
}

void CChoiceListParchment::AnswerConfirmation(bool yes) {
    if (!m_confirmPending) return;
    // Copied because the pending state is cleared before the action runs, so a second answer finds
    // nothing to do.
    const Pending pending = m_pending;
    m_confirmPending = false;
    m_pending = PENDING_NONE;
    m_question = "";
    m_confirm.Close();
    EnableRouteButtons();
    // After a no the dialog stays open with the edited title unchanged.
    if (!yes) {
        SetResult(CHOICE_RESULT_OPEN);
        return;
    }
    if (pending == PENDING_OVERWRITE) {
        if (outputName) *outputName = m_editText;
        SetResult(CHOICE_RESULT_SAVE);
        Close();
        return;
    }
    // Only a listed title is deleted, so the name can never leave the route folder.
    if (std::find(names.begin(), names.end(), m_editText) != names.end()) {
        std::error_code ec;
        // A failed removal does not throw; the file simply appears again when the folder is
        // relisted.
        std::filesystem::remove(std::filesystem::path(kRouteFolder) / (m_editText + ".rou"), ec);
    }
    // Refresh: the request survives the close through copies.
    int32_t* keepResult = result;
    std::string* keepName = outputName;
    const std::string keepCurrent = currentName;
    const int32_t keepCriterion = criterion;
    result = nullptr; // the refresh is not a close without a choice
    Close();
    kind = CHOICE_ROUTE;
    result = keepResult;
    outputName = keepName;
    currentName = keepCurrent;
    criterion = keepCriterion;
    // Lists the folder afresh, so the deleted title disappears. The edit field returns to
    // currentName and the result reads open again.
    Open();
}
