// Remarks of clicked townsfolk, composed from the shown town's figures, and the speech
// bubbles that show them for three and a half seconds.
#include <algorithm>
#include <array>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextBlock.h"
#include "gamescreen/TextBlockView.h"
#include "townview/Creature.h"
#include "commands/Session.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Goods.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

// Gathers the shown town's figures and the local merchant's standing, then lets
// TownRemarks::Citizen choose the words. No shown town, or a class outside 0 to 2, gives an empty
// string, which ShowRemark drops.
std::string CLightningView::CitizenRemarkText(int32_t cls) const {
    if (!IsTownShown() || cls < 0 || cls > 2) return "";
    const uint32_t index = static_cast<uint32_t>(m_location & 0x7F);
    const CTown& town = g_World.towns[index];
    // Remark class 0 poor, 1 wealthy, 2 rich; the town's classes run rich, wealthy, poor.
    const int32_t townClass = 2 - cls;
    TownRemarks::CitizenTown t;
    t.crisis = town.flags;
    t.wells = town.wellCount;
    t.population = town.population;
    t.ticksSinceCelebration = g_World.tick - town.lastFeastTick;
    t.needsHospitals = town.hospitalsBuilt < town.hospitalCount;
    t.needsChapels = town.chapelsBuilt < town.chapelCount;
    t.pavedRoads = town.pavedRoads;
    t.roads = town.roadCells;
    t.churchStage = town.church.level;
    t.inhabitants = town.classes[townClass];
    t.dwellings = town.housing[townClass];
    TownRemarks::PlayerStanding s;
    const uint16_t local = g_Session.localMerchantIndex;
    // With no valid local merchant the whole standing keeps its defaults, and the kontor chain is
    // not walked.
    if (local < g_World.merchantCount && g_World.merchants) {
        s.lordMayor = town.lordMayor == local;
        s.reputation = g_World.merchants[local].GetTownReputationClamped(index);
        if (town.lordMayor < g_World.merchantCount)
            s.mayorReputation = g_World.merchants[town.lordMayor].GetTownReputationClamped(index);
        // The step count bounds the walk, so a chain that runs in a circle still ends after
        // kontorCapacity entries.
        uint32_t steps = 0;
        for (uint16_t k = town.kontorChainHead;
             s.lordMayor && k < g_World.kontorCapacity && steps < g_World.kontorCapacity; ++steps) {
            const CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            // Only a strictly higher reputation makes a rival, so s.reputation must be filled
            // before this loop. The loop runs only while the local merchant is lord mayor.
            if (kontor->owner != local && kontor->owner < g_World.merchantCount &&
                g_World.merchants[kontor->owner].GetTownReputationClamped(index) > s.reputation)
                s.rivalMoreRespected = true;
            k = kontor->nextInTown;
        }
    }
    // Two declarators draw the numbers in a fixed order. As two arguments of one call their order
    // would be unspecified.
    const int32_t a = ViewRandom().Next(), b = ViewRandom().Next();
    return TownRemarks::Citizen(cls, t, s, a, b);
}

std::string CLightningView::CrierRemarkText() const {
    if (!IsTownShown()) return "";
    return TownRemarks::Crier(g_World.towns[m_location & 0x7F].flags, ViewRandom().Next());
}

// Draws no random number: the choice rests on satisfaction[2], the class CitizenRemarkText reads
// for the poor (2 - 0).
std::string CLightningView::JugglerRemarkText() const {
    if (!IsTownShown()) return "";
    const CTown& town = g_World.towns[m_location & 0x7F];
    // The town's mood: how content its common people are.
    return TownRemarks::Juggler(town.satisfaction[2]);
}

std::string CLightningView::SoldierRemarkText() const {
    if (!IsTownShown()) return "";
    const CTown& town = g_World.towns[m_location & 0x7F];
    TownRemarks::SoldierTown t;
    t.beer = town.goods.stock[GOOD_BEER];
    t.beerNeed = town.consumedToday[GOOD_BEER];
    // The wall needed is the one built and the pieces still planned; the posts are those of
    // the outermost wall stage, where the guards stand.
    const uint8_t marker = static_cast<uint8_t>(255 - town.GetExpansionStage());
    // The tests are independent, so one entry can raise several counts: a '2' with work 0 whose
    // owner equals the marker adds to gateDefences and to guardPosts. At expansion stage 1 the
    // marker is 254.
    construction::ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type == construction::kWallPieceType) ++t.wallLength;
        if (b.type == '0' || b.type == '1') ++t.harbourDefences;
        if (b.type == '2' || b.type == '3') ++t.gateDefences;
        if (b.work == 0 && b.type > '1' && b.owner == marker) ++t.guardPosts;
        return true;
    });
    // Starts from the standing pieces and adds the planned ones: 30 standing and 12 planned give
    // 42 needed.
    t.wallNeeded = t.wallLength;
    construction::ForEachInChain(town, town.wallPlanHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type == construction::kWallPieceType) ++t.wallNeeded;
        return true;
    });
    for (int32_t k = 0; k < 4; ++k)
        t.units[k] = town.guardUnits[k];
    t.population = town.population;
    return TownRemarks::Soldier(t, ViewRandom().Next());
}

void CLightningView::SoldierRemark(uint32_t figure) {
    ShowRemark(SoldierRemarkText(), figure);
}

void CLightningView::CitizenRemark(int32_t cls, uint32_t figure) {
    // Citizens speak only where the market is open to them.
    if (!IsTownShown() || !(g_World.towns[m_location & 0x7F].buildingFlags & TB_MARKET_OPEN)) return;
    ShowRemark(CitizenRemarkText(cls), figure);
}

namespace {

// Remarks wrap at this width.
constexpr int32_t kBubbleWrap = 160;

} // namespace

// Takes a bubble slot for the figure, measures the wrapped text, places the bubble above the
// figure and marks both the replaced and the new area for redrawing.
void CLightningView::ShowRemark(const std::string& text, uint32_t figure) {
    if (text.empty()) return;
    // The oldest bubble gives way to a fifth remark: its place is cleared first.
    std::array<TownRemarks::Bubble, 4>& all = m_bubbles.All();
    // Show may overwrite a slot, so the bubbles are copied first. Without the copy the old
    // rectangle would be lost and could not be redrawn.
    const std::array<TownRemarks::Bubble, 4> before = all;
    const int32_t slot = m_bubbles.Show(figure, text, g_FrameClock.frameTotal);
    if (slot < 0) return;
    if (before[static_cast<size_t>(slot)].figure != 0)
        InvalidateSceneRect(BubbleScreenRect(before[static_cast<size_t>(slot)]));
    TownRemarks::Bubble& b = all[static_cast<size_t>(slot)];
    CTextBlock block;
    block.SetText(text.c_str(), kBubbleWrap);
    int32_t widest = 0, height = 0;
    for (int32_t i = 0; i < block.lineCount && i < static_cast<int32_t>(block.lines.size()); ++i) {
        widest = std::max(widest, block.lines[static_cast<size_t>(i)].width);
        height += block.lines[static_cast<size_t>(i)].height;
    }
    // Two pixels of margin on each side: a widest line of 120 gives a width of 124, and
    // DrawBubbles hands the text w - 4, again 120. The size must be set before PlaceBubble, which
    // centres by it.
    b.width = widest + 4;
    b.height = height + 4;
    PlaceBubble(b);
    InvalidateSceneRect(BubbleScreenRect(b));
}

// Centres the bubble over its figure. A figure at 400, 300 with height 40 and a bubble of 124 by
// 30 give x 338 and y 230. If the figure is gone the bubble stays unchanged and the result is
// false.
bool CLightningView::PlaceBubble(TownRemarks::Bubble& b) {
    CMultiCreature* f = m_figures.Get(b.figure);
    if (!f) return false;
    POINT p{};
    f->GetPosition(p);
    // The figure's position is kept so that UpdateRemarks can tell whether it has moved since.
    b.figureX = p.x;
    b.figureY = p.y;
    b.x = p.x - b.width / 2;
    b.y = p.y - b.height - f->GetHeight();
    return true;
}

// Turns scene coordinates into screen coordinates. The extra 1 takes in the right and bottom frame
// lines, which DrawBubbles draws at l + w and t + h.
RECT CLightningView::BubbleScreenRect(const TownRemarks::Bubble& b) const {
    const int32_t l = GetX() + b.x - m_sceneX, t = GetY() + b.y - m_sceneY;
    return RECT{l, t, l + b.width + 1, t + b.height + 1};
}

void CLightningView::UpdateRemarks() {
    // Copied before Update, which may drop bubbles and with them the rectangles they covered. Its
    // count does not say which ones went, so every old rectangle is redrawn.
    const std::array<TownRemarks::Bubble, 4> before = m_bubbles.All();
    if (m_bubbles.Update(g_FrameClock.frameTotal) > 0)
        for (const TownRemarks::Bubble& b : before)
            if (b.figure != 0) InvalidateSceneRect(BubbleScreenRect(b));
    // A bubble follows its figure as it walks.
    for (TownRemarks::Bubble& b : m_bubbles.All()) {
        if (b.figure == 0) continue;
        const CMultiCreature* f = m_figures.Get(b.figure);
        if (!f || (f->IntX() == b.figureX && f->IntY() == b.figureY)) continue;
        // Both the place left and the place reached need redrawing, so the rectangle is taken
        // before and after PlaceBubble moves it.
        InvalidateSceneRect(BubbleScreenRect(b));
        PlaceBubble(b);
        InvalidateSceneRect(BubbleScreenRect(b));
    }
}

void CLightningView::DrawBubbles(int32_t dest, int32_t ox, int32_t oy) {
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFF);
    for (const TownRemarks::Bubble& b : m_bubbles.All()) {
        if (b.figure == 0 || b.text.empty()) continue;
        const RECT r = BubbleScreenRect(b);
        const int32_t l = r.left + ox, t = r.top + oy, w = b.width, h = b.height;
        ryn_SetConstantColor(0xc8ffffff);
        // The fill covers only the inside, so the translucent white does not lie under the black
        // frame drawn next.
        ryn_FillSolidRect(l + 1, t + 1, w - 1, h - 1);
        ryn_SetConstantColor(0xff000000);
        ryn_FillSolidRect(l, t, w + 1, 1);
        ryn_FillSolidRect(l, t + h, w + 1, 1);
        ryn_FillSolidRect(l, t, 1, h + 1);
        ryn_FillSolidRect(l + w, t, 1, h + 1);
        // Wrapped again at the same width as in ShowRemark, so the lines fit the size measured
        // there.
        CTextBlock block;
        block.SetText(b.text.c_str(), kBubbleWrap);
        ryn_SetTextMode(RYN_TEXT_LEFT);
        CTextBlockView::DrawLines(block, dest, l + 2, t + 2, w - 4, 0xff000000);
    }
    // The constant colour is shared drawing state, so the value found on entry is put back.
    ryn_SetConstantColor(previous);
}
