/*
 * Runs the construction menu of the town in view: a row of tabs, a list of buildings and a plan
 * page with costs, time and materials. m_placement tells which page is up, and Update polls only
 * that page's buttons besides the tabs. ChooseEntry asks the town for a quote and opens the plan
 * page; RefreshPlan repeats the quote as the world moves on; FormatPlan turns it into the texts
 * that DrawPlan prints. Orders for walls, roads and wells leave as session commands, while other
 * buildings get a preview in the town view, whose sites CanPlaceAt and RefusalAt judge.
 */
#include "sidemenus/SideMenu_Build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "townview/LightningView.h"
#include "world/BuildRules.h"
#include "world/BuildingTypes.h"
#include "world/Merchant.h"
#include "world/PlotYards.h"
#include "world/World.h"

namespace {

constexpr const char* kSection = "SIDEMENU_BUILD";
constexpr uint32_t kHeadingShadow = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHover = 0xFF0020CCu;
constexpr uint32_t kDarkRed = 0xFF960000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr int32_t kHeadFont = 3;
// The wall and the two gates after it, types 54 to 56, follow the town's wall plan piece by piece
// instead of being placed with a preview.
constexpr int32_t kWallType = 54;

const char* const kTabNames[kBuildTabs] = {"trading office", "municipal buildings", "military buildings",
                                           "raw material", "finishing"};
// The order of the tabs in their row.
constexpr int32_t kTabOrder[kBuildTabs] = {0, 1, 3, 4, 2};

// Indexed by building type. The code below compares with the same numbers, such as 2 for the road,
// 40 for the well and 54 for the wall, so entries must not be moved.
const char* const kTypeNames[buildrules::kBuildTypeCount] = {
    "Armoury", "Repair Dock", "Road", "Weaponsmith", "Hunting Lodge", "Fisherman's house", "Brewery",
    "Workshop", "Apiary", "Grain farm", "Cattle farm", "Sawmill", "Weaving mill", "Saltworks",
    "Iron smelter", "Sheep farm", "Vineyard", "Pottery", "Brickworks", "Pitchmaker", "Hemp farm",
    "Merchant's House", "Merchant's House", "Merchant's House", "Gabled House", "Gabled House",
    "Gabled House", "Half-timbered House", "Half-timbered House", "Half-timbered House", "Warehouse",
    "Church", "Town Hall", "Armoury", "Guild Hall", "Market Hall", "Tavern", "Lender's House",
    "Public Bath", "Overland Trade Office", "Well", "Hospital", "Mint", "School", "Chapel", "Monument",
    "Shipyard", "Mine", "Port Bombard", "Harbour Cannon", "Gate Bombard", "Gate Cannon", "Pitch shoot",
    "Pitch shoot", "Town wall", "Town gate", "Town gate"};

// Indexed by the status of a quote; 0 means no refusal. GetStatusText adds a second line to entry
// 2, which is only half a sentence.
const char* const kRefusals[7] = {"",
                                  "This building already exists",
                                  "This building can not be built inside of",
                                  "There are enough buildings of this sort",
                                  "The town doesn't have enough money",
                                  "All roads are developed.",
                                  "Well covering already perfect."};

// Some types read differently in the list than in kTypeNames: type 0 is the trading office here. A
// type outside the table gives an empty text.
const char* EntryText(int32_t type) {
    switch (type) {
    case 0:
        return "trading office";
    case 48:
        return "Port bombard";
    case 49:
        return "Port cannon";
    case 50:
        return "Gate bombard";
    case 51:
        return "Gate cannon";
    case 52:
        return "Pitch shoot";
    case 54:
        return "Town wall";
    default:
        return type >= 0 && type < buildrules::kBuildTypeCount ? kTypeNames[type] : "";
    }
}

uint32_t LocalPlayer() {
    return g_Session.localMerchantIndex;
}

// Accepts the -1 that ShownTown returns and answers null, so callers need only test the pointer.
CTown* TownOf(int32_t town) {
    return town >= 0 && static_cast<uint32_t>(town) < g_World.townCount && g_World.towns
               ? &g_World.towns[town]
               : nullptr;
}

// Falls back to 16 when the font is missing or has no height, which keeps the line spacing usable.
int32_t FontHeight(int32_t id) {
    const CRynFont* f = GetFont(id);
    return f && f->GetHeight() > 0 ? f->GetHeight() : 16;
}

// The search for the child first keeps a button from being added twice to one screen.
void Attach(CDrawable& d) {
    if (CScreen* s = g_ScreenList.GetActiveScreen(); s && s->FindChild(&d) < 0) s->AddChild(&d);
}

// The active screen may have changed since the button was attached, so it is removed from the main
// screen as well.
void Detach(CDrawable& d) {
    for (CScreen* s : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (s) s->RemoveChild(&d);
}

// Hidden buttons are disabled too; ShowButton sets both again.
void Hide(CQuorlenButton& b) {
    b.SetVisible(false);
    b.Enable(false);
}

void ShowButton(CQuorlenButton& b, bool enabled) {
    b.SetVisible(true);
    b.Enable(enabled);
}

bool IsBesieged(int32_t town) {
    const CTown* t = TownOf(town);
    return t && buildrules::IsBesieged(*t);
}

} // namespace

CSideMenu_Build::CSideMenu_Build() = default;

// Up to 10 days are written as days, anything longer as weeks rounded up: 11 gives (11 + 6) / 7 =
// 2 weeks, 14 also 2, and 15 gives 3.
std::string CSideMenu_Build::FormatDuration(int32_t days) {
    char text[32];
    if (days <= 10)
        std::snprintf(text, sizeof text, "%i days", days);
    else
        std::snprintf(text, sizeof text, "%i weeks", (days + 6) / 7);
    return text;
}

// A null file name counts as success and leaves everything as it is.
bool CSideMenu_Build::Load(const char* file, int32_t /*number*/) {
    if (!file) return true;
    char buttons[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    m_headlineY = g_IniCache.GetInt(kSection, "HeadlineY", 0, file);
    m_margin = g_IniCache.GetInt(kSection, "Seitenrand", 0, file);
    m_columnWidth = g_IniCache.GetInt(kSection, "Spaltenbreite", 0, file);
    m_moneyTexture = g_IniCache.GetInt(kSection, "MoneyTexID", 0, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    const std::string tabFile = ini2d::Unquote(buttons);
    const Point3 origin = GetOrigin();
    for (int32_t i = 0; i < kBuildTabs; ++i) {
        m_tabs[i].Load(tabFile.c_str(), first + i);
        m_tabs[i].SetPosition(origin.x, origin.y, m_tabs[i].GetZ());
    }
    // The back button is the model of the other action buttons and of the list rows.
    m_actions[kBuildBack].Load("./scripts/buttons.ini", 4);
    m_actions[kBuildBack].SetTextColors(kBlack, m_actions[kBuildBack].GetHighlightColor(),
                                        m_actions[kBuildBack].GetDisabledColor());
    for (int32_t i = 1; i < kBuildActionButtons; ++i)
        m_actions[kBuildBack].CopyTo(m_actions[i]);
    for (CQuorlenButton& b : m_list) {
        m_actions[kBuildBack].CopyTo(b);
        b.SetTextColors(kBlack, kHover, m_actions[kBuildBack].GetDisabledColor());
    }
    m_actions[kBuildBack].SetText("back");
    m_actions[kBuildStreet].SetText("build street");
    m_actions[kBuildWell].SetText("build well");
    m_actions[kBuildWall].SetText("build piece of wall");
    m_texts = BuildPlanTexts{};
    LayoutButtons();
    return true;
}

// Places the buttons from the menu's present position and size, so it has to run again when these
// change; Load calls it, and so does Open before it attaches the buttons.
void CSideMenu_Build::LayoutButtons() {
    const Point3 origin = GetOrigin();
    m_headlineBase = m_headlineY + FontHeight(kHeadFont);
    // A line takes five quarters of the font height, 20 for a font of 16, and never less than 1.
    m_lineHeight = std::max(FontHeight(0) * 5 / 4, 1);
    m_lineLimit = m_headlineBase + 9 * m_lineHeight;
    // The menu's own width; before it is sized, the area's less its margins.
    const int32_t width = GetWidth() > 0 ? GetWidth() : g_MenuBase.areaWidth - 2 * g_MenuBase.rowOrigin.x;
    int32_t spare = width;
    for (const CQuorlenButton& t : m_tabs)
        spare -= t.GetWidth();
    // Five tabs leave six gaps, counting both ends: a width of 300 with tabs of 48 each spares 60,
    // so every gap is 10. Tabs wider than the menu get no gap at all.
    const int32_t gap = std::max(spare, 0) / 6;
    int32_t x = (GetWidth() > 0 ? GetX() : origin.x) + gap;
    for (int32_t i : kTabOrder) {
        m_tabs[i].SetPosition(x, origin.y, m_tabs[i].GetZ());
        x += m_tabs[i].GetWidth() + gap;
    }
    const int32_t buttonHeight = std::max(m_list[0].GetHeight(), 1);
    const int32_t columnX = GetX() + (GetWidth() - m_list[0].GetWidth()) / 2;
    int32_t y = GetY() + m_headlineBase + buttonHeight * 5 / 4;
    for (CQuorlenButton& b : m_list) {
        b.SetPosition(columnX, y, 100);
        y += buttonHeight * 5 / 4;
    }
    const int32_t backY = GetY() + GetHeight() - 2 * m_actions[kBuildBack].GetHeight();
    m_actions[kBuildBack].SetPosition(columnX, backY, 100);
    // The street, well and wall buttons share one place above the back button, since a plan shows
    // at most one of them.
    for (int32_t i = 1; i < kBuildActionButtons; ++i)
        m_actions[i].SetPosition(columnX, backY - m_actions[kBuildBack].GetHeight() * 5 / 4, 100);
}

// Gives -1 when there is no town view or its index lies beyond the world's towns. TownOf turns
// that into null.
int32_t CSideMenu_Build::ShownTown() const {
    if (!g_pLightningView) return -1;
    const uint8_t town = g_pLightningView->GetTownIndex();
    return town < g_World.townCount ? town : -1;
}

bool CSideMenu_Build::IsRoadOpen(const CTown& town) const {
    return town.pavedRoads < town.roadCells;
}

// Without a town all tabs are off. Enable is called only on a real change, because this runs at
// every update.
void CSideMenu_Build::UpdateTabStates() {
    const CTown* town = TownOf(m_town);
    bool on[kBuildTabs] = {};
    if (town) buildrules::GetTabStates(*town, buildrules::MakeViewer(*town, LocalPlayer()), on);
    for (int32_t i = 0; i < kBuildTabs; ++i)
        if (m_tabs[i].IsEnabled() != on[i]) m_tabs[i].Enable(on[i]);
}

void CSideMenu_Build::FillList() {
    // Clearing first means that a missing town leaves no row with a code; a code below 0 marks an
    // unused row everywhere in this class.
    std::fill(std::begin(m_codes), std::end(m_codes), -1);
    m_notice = 0;
    const CTown* town = TownOf(m_town);
    if (!town) return;
    const buildrules::BuildList list =
        buildrules::FillBuildList(*town, buildrules::MakeViewer(*town, LocalPlayer()), m_currentTab);
    if (list.tabDisabled && list.tab == m_currentTab) m_tabs[m_currentTab].Enable(false);
    // The rules may answer with another tab than the one asked for. The asked tab is then disabled
    // and the menu follows the answer, so m_currentTab can differ from what SelectTab set.
    if (list.tab != m_currentTab) {
        m_tabs[std::clamp(m_currentTab, 0, kBuildTabs - 1)].Enable(false);
        m_currentTab = list.tab;
    }
    m_notice = list.reputationNotice ? 1 : 0;
    for (int32_t i = 0; i < kBuildListButtons; ++i) {
        m_codes[i] = list.codes[i];
        if (m_codes[i] < 0) continue;
        m_list[i].SetText(EntryText(m_codes[i]));
    }
}

// Shows the rows that have a code and hides the rest. During a siege the gate guns and the wall
// stay visible but disabled; pitchShootToo extends this to types 52 and 53.
void CSideMenu_Build::ShowListButtons(bool pitchShootToo) {
    const bool besieged = IsBesieged(m_town);
    for (int32_t i = 0; i < kBuildListButtons; ++i) {
        const int32_t c = m_codes[i];
        if (c < 0) {
            Hide(m_list[i]);
            continue;
        }
        const bool siegeBound = c == 50 || c == 51 || c == 54 || (pitchShootToo && (c == 52 || c == 53));
        ShowButton(m_list[i], !(siegeBound && besieged));
    }
}

// The site mask serves both the preview and the wall markers, so it goes if either was up. The
// flags are cleared at the end, which makes a second call harmless.
void CSideMenu_Build::RemovePreview() {
    if (m_previewShown && g_pLightningView) g_pLightningView->SetPlacementObject(0);
    if ((m_previewShown || m_markersShown) && g_pLightningView) g_pLightningView->SetSiteMask({}, 0);
    if (m_markersShown && g_pLightningView) g_pLightningView->SetSiteMarkers({});
    m_previewShown = 0;
    m_markersShown = 0;
}

// The mask is computed for m_chosenType, so the type has to be set before this call. The map width
// goes along because the mask is one flat array of cells.
void CSideMenu_Build::PushSiteMask() {
    CTown* town = TownOf(m_town);
    if (!g_pLightningView || !town) return;
    g_pLightningView->SetSiteMask(BuildSiteMask(static_cast<uint32_t>(m_town)), town->plotMap.width);
}

// Finds the picture for the chosen type by code and key and hands it to the town view together
// with the site mask. The variant usually sits in the key's upper 16 bits: a yard orientation of 2
// gives 0x20000. The parameter again is true when RefreshPlan brings a preview back that had been
// removed. A type outside the table looks up code 0.
void CSideMenu_Build::SetPreview(bool again) {
    m_previewShown = 1;
    if (!g_pLightningView) return;
    uint32_t code = m_chosenType >= 0 && m_chosenType < buildrules::kBuildTypeCount
                        ? buildrules::kBuildingCodes[m_chosenType]
                        : 0;
    int32_t key = static_cast<int32_t>(static_cast<uint32_t>(buildrules::kVariantPlain) << 16);
    if (m_chosenType == 0) {
        const CWorld& w = g_World;
        key = !again && LocalPlayer() < w.merchantCount ? w.merchants[LocalPlayer()].GetHomeTownStanding() : 0;
    } else if (!again && m_chosenType == 31) {
        key = 0;
    } else if (!again && m_chosenType == 30) {
        key = buildrules::kVariantPlain;
    } else if (!again && m_chosenType >= 48 && m_chosenType <= 51) {
        key = 0;
    } else if (m_chosenType == 1 || m_chosenType == 46) {
        // The yards' preview stands turned as the town's water lies, as they are built.
        if (const CTown* town = TownOf(m_town))
            key = static_cast<int32_t>(uint32_t{YardOrientation(town->plotMap)} << 16);
    }
    g_pLightningView->SetPlacementObject(g_pLightningView->FindLetIndex(code, key, 1));
    PushSiteMask();
}

// Leaves the plan page but does not bring the list back; a caller that stays open has to show the
// rows itself.
void CSideMenu_Build::LeavePlacement() {
    m_placement = 0;
    for (CQuorlenButton& b : m_actions)
        Hide(b);
    RemovePreview();
}

void CSideMenu_Build::Open() {
    m_town = ShownTown();
    m_placement = 0;
    // The buttons are children of the screen and stay attached when the menu is reopened straight
    // away, so laying out and attaching are done only if OnClosed has removed them.
    if (!m_buttonsAdded) {
        LayoutButtons();
        for (CQuorlenButton& t : m_tabs) {
            Attach(t);
            t.SetVisible(true);
        }
        UpdateTabStates();
        for (CQuorlenButton& b : m_list) {
            Attach(b);
            Hide(b);
        }
        for (CQuorlenButton& b : m_actions) {
            Attach(b);
            Hide(b);
        }
        m_buttonsAdded = 1;
    }
    m_currentTab = 0;
    // The list must be filled before the base class opens the menu, because that call takes the
    // picture for the roll, and RenderToScrollTexture paints only rows with a code.
    FillList();
    RemovePreview();
    CMenuBase::Open();
    CParchmentBase::CloseAll(false);
}

void CSideMenu_Build::OnOpened() {
    // Until now the rows existed only in the rolling picture; the real buttons take their place
    // once the roll has ended.
    ShowListButtons(false);
    Invalidate();
}

// Also ends a plan in progress, with its preview and action buttons. FillList comes before
// ShowListButtons, which reads the new codes.
void CSideMenu_Build::SelectTab(int32_t i) {
    m_currentTab = std::clamp(i, 0, kBuildTabs - 1);
    FillList();
    ShowListButtons(true);
    if (m_placement) m_placement = 0;
    RemovePreview();
    for (CQuorlenButton& b : m_actions)
        Hide(b);
    Invalidate();
}

// Switches from the list to the plan page for row i; a row without a code is ignored. The quote
// starts empty except for type and merchant, and the town fills in the rest.
void CSideMenu_Build::ChooseEntry(int32_t i) {
    CTown* town = TownOf(m_town);
    if (!town || i < 0 || i >= kBuildListButtons || m_codes[i] < 0) return;
    for (CQuorlenButton& b : m_list)
        Hide(b);
    ShowButton(m_actions[kBuildBack], true);
    m_chosenType = m_codes[i];
    m_plan = ConstructionQuote{};
    m_plan.type = static_cast<uint16_t>(m_chosenType);
    m_plan.merchant = static_cast<uint16_t>(LocalPlayer());
    const bool besieged = buildrules::IsBesieged(*town);
    if (m_chosenType < kWallType) {
        if (m_chosenType == 0)
            m_caption = "build trading office";
        else if (m_chosenType == 52 || m_chosenType == 53)
            m_caption = "Arm town gate";
        else
            m_caption = std::string("build ") + EntryText(m_chosenType);
        const bool possible = town->QuoteConstruction(m_plan);
        // Roads and wells need no site from the player, so they get a button instead of a preview.
        // Anything else gets the preview, and only if the quote says it is possible.
        if (m_chosenType == 2) {
            ShowButton(m_actions[kBuildStreet], possible && IsRoadOpen(*town));
        } else if (m_chosenType == 40) {
            // One well serves 500 people: with 3 wells the button needs a population above 1500.
            ShowButton(m_actions[kBuildWell], possible && static_cast<int32_t>(town->wellCount) * 500 < town->population);
        } else if (possible) {
            SetPreview(false);
        }
    } else {
        // A wall plan with pieces left decides what comes next: the piece at its head replaces the
        // chosen type, so picking the wall can lead to a gate. With the plan used up, a new wall
        // stage is quoted instead.
        if (town->wallPlanHead < town->buildingCount) {
            m_queuedPiece = town->wallPlanHead;
            m_chosenType = town->buildings[town->wallPlanHead].type;
            m_plan.type = static_cast<uint16_t>(m_chosenType);
            m_caption = std::string("build ") + EntryText(m_chosenType);
            const bool possible = m_chosenType < static_cast<int32_t>(kBuildingTypeCount) && town->QuoteConstruction(m_plan);
            m_actions[kBuildWall].Enable(possible && !besieged);
            town->ShowWallPlanMarkers();
        } else {
            m_queuedPiece = -1;
            town->PlanTownWall(m_plan);
            // Types 54, 55 and 56 give stages 1, 2 and 3. The map counts stages from 0, hence the
            // stage - 1 below.
            const int32_t stage = (m_chosenType - 1) & 3;
            char text[64];
            std::snprintf(text, sizeof text, "order for town wall stage %i", stage);
            m_caption = text;
            m_actions[kBuildWall].Enable(town->plotMap.IsWallStageStartInside(static_cast<uint32_t>(stage - 1)));
        }
        m_actions[kBuildWall].SetVisible(true);
        // Walls use markers instead of a preview, so a preview left over is taken away. Setting
        // m_markersShown lets RemovePreview clear the markers and the mask later.
        if (g_pLightningView && m_previewShown) g_pLightningView->SetPlacementObject(0);
        m_previewShown = 0;
        m_markersShown = 1;
        PushSiteMask();
    }
    FormatPlan();
    m_placement = 1;
    Invalidate();
}

// Quotes the chosen type again and adjusts buttons, preview and page to the answer. Returns true
// when the menu has to be redrawn.
bool CSideMenu_Build::RefreshPlan() {
    CTown* town = TownOf(m_town);
    if (!town) return false;
    ConstructionQuote plan{};
    plan.type = static_cast<uint16_t>(m_chosenType);
    plan.merchant = static_cast<uint16_t>(LocalPlayer());
    const bool besieged = buildrules::IsBesieged(*town);
    auto backToList = [&] {
        LeavePlacement();
        FillList();
        ShowListButtons(true);
    };
    if (m_chosenType >= kWallType) {
        // The last planned piece has been taken off the queue, so there is nothing left to order
        // and the list returns.
        if (town->wallPlanHead >= town->buildingCount) {
            backToList();
            return true;
        }
        // The head has moved to another piece, which may be of another type: caption, mask and
        // markers follow it before the new quote.
        if (m_queuedPiece != town->wallPlanHead) {
            m_queuedPiece = town->wallPlanHead;
            m_chosenType = town->buildings[town->wallPlanHead].type;
            m_caption = std::string("build ") + EntryText(m_chosenType);
            m_markersShown = 1;
            PushSiteMask();
            town->ShowWallPlanMarkers();
        }
        plan.type = static_cast<uint16_t>(m_chosenType);
        const bool possible = m_chosenType < static_cast<int32_t>(kBuildingTypeCount) && town->QuoteConstruction(plan);
        m_actions[kBuildWall].Enable(possible && !besieged);
    } else {
        const bool possible = town->QuoteConstruction(plan);
        if (m_chosenType == 2) {
            m_actions[kBuildStreet].Enable(possible && IsRoadOpen(*town));
        } else if (m_chosenType == 40) {
            m_actions[kBuildWell].Enable(possible && town->population > static_cast<int32_t>(town->wellCount) * 500);
        } else if (possible) {
            // A preview that was removed returns as soon as the building is possible again.
            if (!m_previewShown) SetPreview(true);
        } else {
            if (m_previewShown) RemovePreview();
            // A refusal ends the plan page. An impossible quote without a status keeps the page
            // up, so the player can read from the status text what is lacking.
            if (plan.status != 0) {
                backToList();
                m_plan = plan;
                FormatPlan();
                return true;
            }
        }
    }
    // Recorded even if nothing changed; otherwise Update would ask for a new quote at every call
    // instead of once per tick.
    m_texts.tick = g_World.tick;
    // A quote equal to the shown one needs neither new texts nor a redraw.
    if (std::memcmp(&plan, &m_plan, sizeof plan) == 0) return false;
    m_plan = plan;
    FormatPlan();
    return true;
}

void CSideMenu_Build::FormatPlan() {
    BuildPlanTexts& t = m_texts;
    // Seven digits fill a column's buffer.
    auto number = [](char (&out)[8], int32_t v) {
        // A value of 0 or less becomes an empty text, which DrawPlan takes as a sign to leave the
        // figure out. The cap of 9999999 fits the eight bytes including the closing zero.
        if (v > 0)
            std::snprintf(out, sizeof out, "%i", std::min(v, 9999999));
        else
            out[0] = 0;
    };
    for (int32_t m = 0; m < 4; ++m) {
        number(t.need[m], m_plan.need[m]);
        number(t.stock[m], m_plan.have[m]);
        number(t.buy[m], m_plan.missing[m]);
        // Short means that stock and purchase together do not cover the need: 10 needed, 4 in
        // stock and 3 to buy leave a gap, while 6 to buy would close it.
        t.shortage[m] = m_plan.need[m] > m_plan.have[m] + m_plan.missing[m] ? 1 : 0;
    }
    std::snprintf(t.goodsCost, sizeof t.goodsCost, "%i", m_plan.materialCost);
    std::snprintf(t.totalCost, sizeof t.totalCost, "%i", m_plan.totalCost);
    std::snprintf(t.duration, sizeof t.duration, "%s", FormatDuration(m_plan.days).c_str());
    t.affordable = m_plan.canPay;
    t.allowed = m_plan.allowed;
    t.refusal = m_plan.status;
    t.tick = g_World.tick;
}

// Names only the first obstacle, in a fixed order: a refusal, the missing trading office,
// materials, then money. A line break separates a second line, which DrawPlan splits off. An empty
// text means nothing stands in the way.
std::string CSideMenu_Build::GetStatusText() const {
    const BuildPlanTexts& t = m_texts;
    if (t.refusal == 2) return std::string(kRefusals[2]) + "\n" + "the first town walls";
    if (t.refusal >= 1 && t.refusal <= 6) return kRefusals[t.refusal];
    if (!t.allowed) return "You have to open a trading office first!";
    for (int32_t m = 0; m < 4; ++m)
        if (t.need[m][0] && t.shortage[m]) return "Not enough materials!";
    if (!t.affordable) return "Not enough money!";
    return "";
}

// Moves the roll first, then reacts to the town view, the tabs and the buttons of the current
// page, in this order. Without attached buttons only the roll is served.
void CSideMenu_Build::Update() {
    UpdateScroll();
    if (!m_buttonsAdded) return;
    bool changed = false;
    if (const int32_t town = ShownTown(); town != m_town) {
        // The view went to another town: its list, and nothing of the old town's plan.
        m_town = town;
        LeavePlacement();
        FillList();
        ShowListButtons(false);
        changed = true;
    }
    UpdateTabStates();
    // A tab click works on both pages and ends the update, since SelectTab has already replaced
    // the page and marked the menu dirty.
    for (int32_t i = 0; i < kBuildTabs; ++i) {
        if (!m_tabs[i].WasClicked()) continue;
        SelectTab(i);
        return;
    }
    if (m_placement) {
        CTown* town = TownOf(m_town);
        if (m_actions[kBuildBack].WasClicked()) {
            LeavePlacement();
            ShowListButtons(false);
            changed = true;
        } else if (m_actions[kBuildWall].WasClicked()) {
            // The plan is tested again at the click, because its last piece may be gone since the
            // button was enabled.
            if (town && town->wallPlanHead < town->buildingCount) {
                g_Session.SendCommand(MakeNextWallPieceCommand(LocalPlayer(), static_cast<uint32_t>(m_town),
                                                               m_chosenType != kWallType));
                changed = true;
            }
        } else if (m_actions[kBuildStreet].WasClicked()) {
            if (town) {
                // The menu does not change the town itself; the order goes out as a command, and a
                // later quote shows its effect.
                g_Session.SendCommand(MakeRoadWorksCommand(static_cast<uint32_t>(m_town), LocalPlayer()));
                changed = true;
            }
        } else if (m_actions[kBuildWell].WasClicked()) {
            uint32_t x = 0, y = 0;
            // The town picks the site of the well. If it finds none, no command is sent.
            if (town && town->FindNextWellSite(x, y)) {
                g_Session.SendCommand(MakeConstructCommand(false, static_cast<uint8_t>(LocalPlayer()),
                                                           static_cast<uint8_t>(m_town), static_cast<uint8_t>(x),
                                                           static_cast<uint8_t>(y), 40, 0));
                changed = true;
            }
        } else {
            // A new quote is due once per tick, or at once when the plots have changed. The change
            // flag is cleared here, so one change causes one refresh.
            const bool plotChanged = town && town->plotMap.changed != 0;
            if (g_World.tick != m_texts.tick || plotChanged) {
                // The town view shows the new sites itself.
                if (plotChanged) town->plotMap.changed = 0;
                changed = RefreshPlan();
            }
        }
    } else {
        for (int32_t i = 0; i < kBuildListButtons; ++i) {
            if (!m_list[i].WasClicked() || m_codes[i] < 0) continue;
            ChooseEntry(i);
            changed = true;
            // ChooseEntry has hidden the rows, so the remaining ones are no longer looked at.
            break;
        }
    }
    if (changed) Invalidate();
}

void CSideMenu_Build::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t oz) {
    CMenuBase::Draw(dest, ox, oy, oz);
    // The text appears only in the open state. RenderToScrollTexture sets that state for its
    // picture, so the text rolls along with the menu. The buttons are not drawn here, as they are
    // children of the screen.
    if (!IsVisible() || m_menuState != kMenuOpen) return;
    const int32_t left = GetX() + ox, top = GetY() + oy;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previous = ryn_GetConstantColor();
    const char* headline = m_placement ? m_caption.c_str() : kTabNames[std::clamp(m_currentTab, 0, 4)];
    // A caption too long for the heading font ("build Half-timbered House") takes a smaller one
    // rather than running past the menu's edges.
    const CRynFont* head = GetFont(kHeadFont);
    // Tries font 0 and then font 1, each only if the present choice is too wide. With a width of
    // 260 and a margin of 10 the limit is 240: a heading of 280 moves to font 0, and if it still
    // exceeds 240 there, to font 1. A missing font is passed over.
    for (const int32_t font : {0, 1})
        if (head && head->GetTextWidth(headline) > GetWidth() - 2 * m_margin && GetFont(font)) head = GetFont(font);
    if (head) {
        ryn_SetConstantColor(kHeadingShadow);
        head->DrawText(dest, left + GetWidth() / 2 + 1, top + m_headlineY + 1, headline, RYN_TEXT_CENTRE);
        ryn_SetConstantColor(kBlack);
        head->DrawText(dest, left + GetWidth() / 2, top + m_headlineY, headline, RYN_TEXT_CENTRE);
    }
    if (m_placement) {
        DrawPlan(dest, left, top);
    } else if (m_notice) {
        ScreenBlock("\\cYou are not yet able to build a trading office as your reputation is not high enough "
                    "yet. Trade with this town to ensure your reputation rises.",
                    left + 2 * m_margin, top + m_headlineBase + m_lineHeight, GetWidth() - 4 * m_margin);
    }
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
}

void CSideMenu_Build::DrawPlan(int32_t dest, int32_t left, int32_t top) {
    const BuildPlanTexts& t = m_texts;
    const int32_t L = left + m_margin, R = left + GetWidth() - m_margin;
    const int32_t money = m_moneyTexture ? PictureWidth(m_moneyTexture) : 0;
    // Columns are counted from the right edge. With left 0, width 300, margin 10, a coin picture
    // of 20 and columns of 60, R is 290, A 270, B 210 and C 150; purchase, stock and need end 4
    // before A, B and C.
    const int32_t A = R - money, B = A - m_columnWidth, C = B - m_columnWidth;
    int32_t y = top + m_headlineBase;
    // Status 4 is the town's lack of money, which colours the building costs like the merchant's
    // own.
    const bool treasury = t.refusal == 4;
    const uint32_t costColour = treasury || !t.affordable ? kDarkRed : kBlack;
    ScreenText(dest, 1, L, y, "total building costs:", costColour);
    ScreenText(dest, 1, A - 4, y, t.totalCost, costColour, RYN_TEXT_RIGHT);
    if (m_moneyTexture) ScreenPicture(m_moneyTexture, 0, A, y);
    y += m_lineHeight;
    ScreenText(dest, 1, L, y, "construction time:");
    ScreenText(dest, 1, R, y, t.duration, kBlack, RYN_TEXT_RIGHT);
    y += m_lineHeight;
    ScreenText(dest, 1, L, y, "materials:");
    ScreenText(dest, 1, R, y, "buy:", kBlack, RYN_TEXT_RIGHT);
    ScreenText(dest, 1, R - m_columnWidth, y, "in stock:", kBlack, RYN_TEXT_RIGHT);
    ScreenText(dest, 1, R - 2 * m_columnWidth, y, "need:", kBlack, RYN_TEXT_RIGHT);
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        // Materials that are not needed take no line, so the rows below move up.
        if (!t.need[m][0]) continue;
        y += m_lineHeight;
        const uint32_t colour = t.shortage[m] ? kDarkRed : kBlack;
        const int32_t symbol = UnitSymbol(kMaterialGoods[m]);
        ScreenText(dest, 1, L, y, GoodName(kMaterialGoods[m]), colour);
        ScreenAmount(dest, 1, C - 4, y, t.need[m], symbol, colour);
        if (t.stock[m][0]) ScreenAmount(dest, 1, B - 4, y, t.stock[m], symbol, colour);
        if (t.buy[m][0]) ScreenAmount(dest, 1, A - 4, y, t.buy[m], symbol, colour);
    }
    y += m_lineHeight;
    const uint32_t goodsColour = t.affordable ? kBlack : kDarkRed;
    ScreenText(dest, 1, L, y, "costs of goods:", goodsColour);
    ScreenAmount(dest, 1, A - 4, y, t.goodsCost, CoinSymbol(), goodsColour);
    y += 2 * m_lineHeight;
    const std::string status = GetStatusText();
    if (!status.empty()) {
        const size_t cut = status.find('\n');
        // Without a line break cut is npos, and substr then returns the whole text.
        ScreenText(dest, 1, left + GetWidth() / 2, y, status.substr(0, cut).c_str(), kRed, RYN_TEXT_CENTRE);
        if (cut != std::string::npos)
            ScreenText(dest, 1, left + GetWidth() / 2, y + m_lineHeight, status.substr(cut + 1).c_str(), kRed,
                       RYN_TEXT_CENTRE);
        return;
    }
    const CTown* town = TownOf(m_town);
    // Progress of wells or roads is printed only when no status text took this place.
    if (!town) return;
    char text[32];
    if (m_chosenType == 40) {
        // A town without people has all the wells it needs.
        const int32_t cover = town->population > 0
                                  ? static_cast<int32_t>(static_cast<int64_t>(town->wellCount) * 50000 / town->population)
                                  : 100;
        std::snprintf(text, sizeof text, "%i%%", cover);
        ScreenText(dest, 1, L, y, "well covering");
        ScreenText(dest, 1, R, y, text, kBlack, RYN_TEXT_RIGHT);
    } else if (m_chosenType == 2) {
        // A town with no road cells counts as fully developed. Otherwise 30 paved of 40 give 75%.
        if (town->pavedRoads >= town->roadCells)
            std::snprintf(text, sizeof text, "100%%");
        else
            std::snprintf(text, sizeof text, "%2i%%", town->pavedRoads * 100 / std::max<int32_t>(town->roadCells, 1));
        ScreenText(dest, 1, L, y, "proportion of developed roads");
        ScreenText(dest, 1, R, y, text, kBlack, RYN_TEXT_RIGHT);
    }
}

// The base class paints background and text; the buttons belong to the screen and would be missing
// from the roll, so they are painted on top here. The base has already restored the render target,
// which is why it is set again.
void CSideMenu_Build::RenderToScrollTexture() {
    const uint32_t texture = g_MenuBase.scrollTexture;
    CMenuBase::RenderToScrollTexture();
    if (!texture) return;
    const int32_t previousMode = ryn_Get2dClippingMode();
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(texture));
    auto render = [&](CQuorlenButton& b) {
        const bool visible = b.IsVisible(), enabled = b.IsEnabled();
        // Rows are hidden while the menu rolls, so each button is made visible just for this
        // drawing and then gets its old state back.
        b.SetVisible(true);
        b.Draw(static_cast<int32_t>(texture), -m_pos.x, -m_pos.y, 0);
        b.SetVisible(visible);
        b.Enable(enabled);
    };
    if (m_placement) {
        render(m_actions[kBuildBack]);
        for (int32_t i = 1; i < kBuildActionButtons; ++i)
            if (m_actions[i].IsVisible()) render(m_actions[i]);
    } else {
        for (int32_t i = 0; i < kBuildListButtons; ++i)
            if (m_codes[i] >= 0) render(m_list[i]);
    }
    ryn_SetRenderDest(previousDest);
    ryn_Set2dClippingMode(previousMode);
}

void CSideMenu_Build::Close() {
    for (CQuorlenButton& b : m_list)
        Hide(b);
    // The plan page is left before the base class takes its picture, so the menu rolls up showing
    // the list even if a plan was open.
    LeavePlacement();
    CMenuBase::Close();
}

void CSideMenu_Build::OnClosed() {
    // When this same menu is requested again the buttons stay attached, ready for the next Open.
    // The test has to come before the base call, which clears the request and opens the next menu.
    if (m_buttonsAdded && CMenuBase::GetRequested() != this) {
        for (CQuorlenButton* group : {m_tabs, m_list, m_actions}) {
            // The arrays have become plain pointers in this loop, so the group is compared with
            // each array to find its length.
            const int32_t n = group == m_tabs ? kBuildTabs : group == m_list ? kBuildListButtons : kBuildActionButtons;
            for (int32_t i = 0; i < n; ++i)
                Detach(group[i]);
        }
        m_buttonsAdded = 0;
    }
    CMenuBase::OnClosed();
}

// Takes all buttons off the screens before the action and list buttons are reset. Those two groups
// need Load before they can be used again; the tabs are only detached.
void CSideMenu_Build::ReleaseControls() {
    for (CQuorlenButton& b : m_actions) {
        Detach(b);
        b.Init();
    }
    for (CQuorlenButton& b : m_list) {
        Detach(b);
        b.Init();
    }
    for (CQuorlenButton& b : m_tabs)
        Detach(b);
    m_buttonsAdded = 0;
    m_placement = m_previewShown = m_markersShown = 0;
}

// An unknown town gives an empty mask.
std::vector<uint8_t> CSideMenu_Build::BuildSiteMask(uint32_t town) {
    CTown* t = TownOf(static_cast<int32_t>(town));
    if (!t) return {};
    return buildrules::BuildSiteMask(*t, m_chosenType);
}

// Judges the cell for the type now chosen, so the answer depends on the open plan. An unknown town
// gives null.
const char* CSideMenu_Build::RefusalAt(uint32_t town, int32_t x, int32_t y) {
    const CTown* t = TownOf(static_cast<int32_t>(town));
    return t ? buildrules::PlacementRefusal(*t, m_chosenType, x, y) : nullptr;
}

// More than a query: the tested cell can change the chosen type and the preview, so that the
// picture matches what would stand there. If no picture is found, the index is 0 and the old
// preview stays, though the new type is kept.
bool CSideMenu_Build::CanPlaceAt(uint32_t town, int32_t x, int32_t y) {
    const CTown* t = TownOf(static_cast<int32_t>(town));
    if (!t) return false;
    const buildrules::Placement p = buildrules::TestPlacement(*t, m_chosenType, x, y);
    if (p.preview && g_pLightningView) {
        m_chosenType = p.type;
        const uint16_t let = g_pLightningView->FindLetIndex(p.code, p.key, 1);
        if (let) g_pLightningView->SetPlacementObject(let);
    }
    return p.allowed;
}
