/*
 * Creates the objects standing on the town map and keeps the pictures that buildings of one type
 * share. CreateIsoObject picks the class by type code and points a building at its type's table in
 * Looks. A template made for loading reads a file into one entry of that table; a placed building
 * works out its entry from the parameter word and the town style, then gets its animation players.
 * Templates therefore have to be loaded before buildings are placed. A building keeps only the
 * table and an index, so its picture is looked up anew at each use.
 */
#include "townview/IsoBuildings.h"

#include <algorithm>
#include <array>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "fleet/PrinceRelations.h"
#include "townview/BuildingEffects.h"
#include "townview/FischerCr.h"
#include "townview/LightningView.h"
#include "townview/Mauer.h"
#include "townview/WaterSurface.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The fisherman's house among the iso types.
constexpr uint32_t kFishermanHouseType = 87;
// The orientation byte of a turned footprint.
constexpr uint32_t kTurnedOrientation = 224;

// The looks of every class, by type code.
std::array<std::vector<CIsoGraphic>, 256>& Looks() {
    // The outer array stays in place, so buildings may keep pointers to its vectors. The entries
    // inside a vector move when it grows and must be reached by index.
    static std::array<std::vector<CIsoGraphic>, 256> looks;
    return looks;
}

// Table sizes of the classes with fixed tables.
size_t TableSize(uint32_t type) {
    // The larger sizes are products of the five styles: 90 is 5 times 18 house looks, 50 is 5
    // times 10 wall shapes, 30 is 5 times 6 gate looks. They must agree with the formulas in
    // TemplateLook and PlacementLook.
    switch (type) {
    case 42:
    case 80:
    case 81:
        return 90;
    case 3:
    case 105:
    case 44:
        return 5;
    case 4:
        return 20;
    case 41:
        return 10;
    case 46:
        return 50;
    case 47:
        return 30;
    case 95:
    case 102:
    case 1:
    case 27:
        return 2;
    default:
        return 1;
    }
}

// The shipyard's and the repair dock's second look stands turned, facing north-east.
bool IsTurnedYard(uint32_t p) {
    return ((p >> 16) & 0xFF) == kTurnedOrientation;
}

// The tables of these types have no fixed size; they grow with each variant file loaded.
bool IsVariantType(uint32_t type) {
    return type == 83 || type == 84 || type == 85 || type == 86 || type == 89 || type == 92;
}

bool IsSceneryType(uint32_t type) {
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11:
    case 21:
    case 22:
    case 27:
    case 41:
    case 42:
    case 44:
    case 45:
    case 46:
    case 47:
    case 51:
    case 80:
    case 81:
        return false;
    default:
        // Codes 83 to 105 are buildings, like those listed above. Whatever is left counts as
        // scenery, the ground types included.
        return !(type >= 83 && type <= 105 && type != 82);
    }
}

int32_t HouseBase(uint32_t type) {
    // The three house types share one numbering, in which each block of nine holds three looks per
    // type. That lets GetHouseSubVariant recover the look within the type from the index alone.
    return type == 42 ? 0 : type == 80 ? 3 : 6;
}

// The business whose daily work makes a production building animate.
int32_t WorkingBusiness(uint32_t type) {
    // The result is a bit number in a merchant's production mask for the town; -1 marks a building
    // that animates without regard to any business.
    switch (type) {
    case 83:
        return 9;
    case 84:
        return 20;
    case 85:
        return 15;
    case 86:
        return 10;
    case 87:
        return 5;
    case 88:
        return 6;
    case 89:
        return 8;
    case 90:
        return 12;
    case 91:
        return 7;
    case 92:
        return 16;
    case 93:
        return 4;
    case 94:
        return 13;
    case 96:
        return 14;
    case 97:
        return 19;
    case 98:
        return 18;
    case 99:
        return 17;
    case 100:
        return 11;
    default:
        return -1;
    }
}

bool Dimmable(uint32_t type) {
    return type == 1 || type == 21 || type == 27 || type == 42 || type == 80 || type == 81 ||
           (type >= 83 && type <= 105 && type != 95);
}

// The parameters a class reads after the snow flag (a file with fewer is refused).
size_t NeededParams(uint32_t type) {
    switch (type) {
    case 42:
    case 80:
    case 81:
        return 3;
    case 3:
    case 105:
    case 44:
    case 95:
    case 102:
        return 2;
    case 4:
    case 41:
    case 46:
        return 3;
    case 47:
        return 4;
    default:
        return 1;
    }
}

// The look index of a template from its LET parameters; false for a file outside the format.
bool TemplateLook(uint32_t type, const std::vector<int32_t>& q, uint32_t& look) {
    if (q.size() < NeededParams(type)) return false;
    // Optional parameters past the end read as 0. Index 0 is the snow flag, so a class's own
    // values start at 1.
    auto at = [&](size_t i) { return i < q.size() ? q[i] : 0; };
    switch (type) {
    case 42:
    case 80:
    case 81: {
        const int32_t style = q.size() >= 4 ? at(3) : 2;
        if (at(1) < 0 || at(1) > 2 || style < 0 || style > 4) return false;
        // For type 80 with values 1 and 224 in style 2 this is 3 + 1 + 9 + 36 = 49. The highest
        // result, 8 + 9 + 72 = 89, just fits the table of 90.
        look = static_cast<uint32_t>(HouseBase(type) + at(1) + 9 * (at(2) == 224) + 18 * style);
        return true;
    }
    case 3:
    case 105:
        if (at(1) < 0 || at(1) > 4) return false;
        look = static_cast<uint32_t>(at(1));
        return true;
    case 4:
        if (at(1) < 0 || at(1) > 4 || at(2) < 0 || at(2) > 3) return false;
        look = static_cast<uint32_t>(at(2) + 4 * at(1));
        return true;
    case 44:
        if (at(1) < 0 || at(1) > 4) return false;
        look = static_cast<uint32_t>(at(1));
        return true;
    case 41: {
        const int32_t kind = q.size() > 2 ? at(2) : 0;
        if (at(1) < 0 || at(1) > 4 || kind < 0 || kind > 1) return false;
        look = static_cast<uint32_t>(at(1) + 5 * kind);
        return true;
    }
    case 46: {
        uint32_t shape = 0;
        // A shape not found in the list falls back to entry 0 instead of refusing the file.
        for (uint32_t i = 0; i < 10; ++i)
            if (kWallShapes[i] == at(1)) shape = i;
        const int32_t style = q.size() >= 3 ? at(2) : 2;
        if (style < 0 || style > 4) return false;
        look = shape + 10 * static_cast<uint32_t>(style);
        return true;
    }
    case 47: {
        const int32_t kind = q.size() > 4 ? at(4) : 0;
        // The table holds one kind of gate; another kind would index past it.
        if (at(1) < 0 || at(1) > 2 || at(3) < 0 || at(3) > 4 || kind != 0) return false;
        // Part 2 of a turned gate in style 4 gives 2 + 3 + 24 = 29, the last entry of the table.
        look = static_cast<uint32_t>(at(1) + 3 * (at(2) == 224) + 6 * at(3));
        return true;
    }
    case 95:
        look = at(1) != 96 ? 1 : 0;
        return true;
    case 102:
        look = at(1) != 32 ? 1 : 0;
        return true;
    case 1:
    case 27:
        look = q.size() > 1 && at(1) == static_cast<int32_t>(kTurnedOrientation) ? 1 : 0;
        return true;
    default:
        look = 0;
        return true;
    }
}

// The look of a building placed with parameter word p in the town style.
uint32_t PlacementLook(uint32_t type, uint32_t p, uint8_t style) {
    // A style without loaded looks is replaced by style 2. The formulas below must number the
    // looks as TemplateLook does, or a building would show another one's picture. Values too large
    // are cut to the last valid one here, while TemplateLook refuses them.
    const uint8_t s = HasStyleLook(type, style) ? style : 2;
    switch (type) {
    case 42:
    case 80:
    case 81:
        return static_cast<uint32_t>(HouseBase(type)) + std::min<uint32_t>(p & 0xFF, 2) +
               9 * (((p >> 16) & 0xFF) == 224) + 18u * s;
    case 3:
    case 105:
        return style < 5 ? style : 2;
    case 4:
        return std::min<uint32_t>(p, 3) + 4u * (style < 5 ? style : 2);
    case 44:
        return std::min<uint32_t>(p, 4);
    case 41:
        return s + 5 * std::min<uint32_t>(p, 1);
    case 46: {
        uint32_t shape = 0;
        for (uint32_t i = 0; i < 10; ++i)
            if (kWallShapes[i] == (p & 0xFF)) shape = i;
        return shape + 10u * s;
    }
    case 47:
        // Only one kind of gate has looks: a kind above 0 shows the first.
        return std::min<uint32_t>(p & 0xFF, 2) + 3 * (((p >> 16) & 0xFF) == 224) + 6u * s;
    case 95:
        // Any value but 96 gives look 1, which GetMineDirection reads back as 160.
        return p != 96 ? 1 : 0;
    case 102:
        return p != 32 ? 1 : 0;
    case 1:
    case 27:
        return IsTurnedYard(p) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

bool IsGroundType(uint32_t type) {
    switch (type) {
    case 14:
    case 16:
    case 17:
    case 19:
    case 23:
    case 24:
    case 26:
    case 28:
    case 40:
        return true;
    default:
        return false;
    }
}

// One loaded entry stands for the whole style: the first look of the type for houses, the first of
// the style for gates and type 41. Walls accept any of their ten shapes. Types without a case here
// have nothing to check and pass for styles 0 to 4.
bool HasStyleLook(uint32_t type, uint8_t style) {
    if (style > 4) return false;
    const std::vector<CIsoGraphic>& t = Looks()[type & 0xFF];
    auto loaded = [&](size_t i) { return i < t.size() && t[i].IsLoaded(); };
    switch (type) {
    case 42:
    case 80:
    case 81:
        return loaded(static_cast<size_t>(HouseBase(type) + 18 * style));
    case 41:
        return loaded(style);
    case 46:
        for (size_t i = 0; i < 10; ++i)
            if (loaded(i + 10u * style)) return true;
        return false;
    case 47:
        return loaded(6u * style);
    default:
        return true;
    }
}

void ClearClassLooks() {
    // The vectors are emptied but not removed, so the table pointers of existing buildings stay
    // valid and GetGraphic returns null for them.
    for (std::vector<CIsoGraphic>& t : Looks())
        t.clear();
    ClearFarmClips();
}

// ---- CIsoBuilding ----

CIsoBuilding::~CIsoBuilding() {
    CIsoBuilding::DestroyPlayers();
}

// The pointer is good only until the table grows or is cleared, so it should not be kept across a
// load.
const CIsoGraphic* CIsoBuilding::GetGraphic() const {
    if (!table || look >= table->size()) return nullptr;
    return &(*table)[look];
}

void CIsoBuilding::CreatePlayers(const CIsoGraphic* g) {
    // The old players go first, so a second call replaces them and a null graphic leaves none.
    m_players.clear();
    if (g) m_players = CreateChannelPlayers(*g);
}

void CIsoBuilding::DestroyPlayers() {
    while (!m_players.empty())
        m_players.pop_back();
}

bool CIsoBuilding::LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut) {
    // The type code is recovered from the table's position in Looks, so table must point into that
    // array.
    const uint8_t type = table ? static_cast<uint8_t>(table - &Looks()[0]) : 0;
    return TemplateLook(type, params, lookOut) && lookOut < tableSize;
}

bool CIsoBuilding::Load(const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!table || !ReadIsoFile(fileName, bytes)) return false;
    std::vector<int32_t> params;
    uint32_t l;
    // The parameters are checked before the table is resized, so a file refused by a class with a
    // fixed table leaves its looks untouched.
    if (!ReadLetParams(bytes.data(), bytes.size(), params) || !LoadLook(params, l)) return false;
    if (table->size() < tableSize) table->resize(tableSize);
    if (l >= table->size()) return false;
    // The look has to be set before the blocks are read, because CFarm::ReadBlock files its clip
    // under it.
    look = static_cast<uint8_t>(l);
    // The reference is taken after the resize, which could have moved the entries. From here on
    // the old picture is gone, even if reading fails.
    CIsoGraphic& g = (*table)[l];
    g.Clear();
    return LoadLetBytes(bytes.data(), bytes.size(), g);
}

int32_t CIsoBuilding::GetBuiltHeight() const {
    return BuiltRows(GetGraphic());
}

void CIsoBuilding::DrawStrip(int32_t x, int32_t y, int32_t i) {
    // A true result means the construction state has drawn the strip itself, and the finished
    // sprite is left out.
    if (CBuildState::Draw(GetGraphic(), i, x, y)) return;
    CIsoObject::DrawStrip(x, y, i);
}

void CIsoBuilding::DrawStripMasked(int32_t x, int32_t y, int32_t i) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || !g->fogMask) return;
    if (CBuildState::DrawMasked(g, i, x, y)) return;
    CIsoObject::DrawStripMasked(x, y, i);
}

void CIsoBuilding::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    if (g && CBuildState::GetBuildPhase() == 0) ::DrawPlayers(m_players, *g, x, y, strip);
}

namespace {

// The light layer's alpha while the darkness is shown (0 otherwise), as the building sees it.
int32_t NightLight() {
    return g_pLightningView && g_pLightningView->IsAtmosphereTinted() ? g_pLightningView->LightLayerAlpha()
                                                                      : 0;
}

// The quay, the tavern and the shipyard: their windows brighten the dark with a strong
// light layer and their lanterns and fires follow.
void DrawLanternLight(CIsoBuilding& b, int32_t x, int32_t y, int32_t strip) {
    if (b.GetBuildPhase() != 0) {
        // The class is named to bypass the override. A virtual call would lead back into this
        // function without end.
        b.CIsoBuilding::DrawStripMasked(x, y, strip);
        return;
    }
    const int32_t a = NightLight();
    if (a >= 128) {
        const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_ADD);
        // The layer's upper half is stretched over the whole alpha range: 128 gives 1, 200 gives
        // 145 and 255 gives 255. The setters return the previous values, which are put back
        // afterwards so that later drawing is not affected.
        const uint32_t colour = ryn_SetConstantColor(0x00FFFFFFu | static_cast<uint32_t>(2 * a - 255) << 24);
        b.CIsoObject::DrawStripMasked(x, y, strip);
        ryn_SetConstantColor(colour);
        ryn_SetBlendMode(blend);
    }
    b.DrawLitPlayers(x, y, strip, a);
}

} // namespace

void CTavern::DrawStripMasked(int32_t x, int32_t y, int32_t strip) {
    DrawLanternLight(*this, x, y, strip);
}

void CShipyard::DrawStripMasked(int32_t x, int32_t y, int32_t strip) {
    DrawLanternLight(*this, x, y, strip);
}

void CTavern::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    // A strong light layer takes the lanterns over; they are not drawn twice.
    if (NightLight() >= 128) return;
    CIsoBuilding::DrawPlayers(x, y, strip);
}

void CTavern::DrawLitPlayers(int32_t x, int32_t y, int32_t strip, int32_t a) {
    if (a <= 0) return;
    // Up to 127 the alpha is twice the light, so 60 gives 120; from 128 on the players are drawn
    // in full.
    const uint32_t colour =
        ryn_SetConstantColor(a >= 128 ? 0xFFFFFFFFu : 0x00FFFFFFu | static_cast<uint32_t>(2 * a) << 24);
    // The base version is needed here, because CTavern::DrawPlayers returns without drawing once
    // the light reaches 128.
    CIsoBuilding::DrawPlayers(x, y, strip);
    ryn_SetConstantColor(colour);
}

void CShipyard::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || CBuildState::GetBuildPhase() != 0) return;
    if (m_players.empty() || !m_players[0] || m_players[0]->IsHidden()) return;
    // With a tinted scene the mask 0x3 leaves out channel 2, which DrawLitPlayers then draws alone
    // with 0x4. Both methods must test the same conditions, or the fire would appear twice or not
    // at all.
    const bool litChannel2 = g_pLightningView && g_pLightningView->IsAtmosphereTinted() &&
                             g_pLightningView->LightColourAlpha() != 0;
    ::DrawPlayers(m_players, *g, x, y, strip, litChannel2 ? 0x3u : ~0u);
}

void CShipyard::DrawLitPlayers(int32_t x, int32_t y, int32_t strip, int32_t) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || !g_pLightningView || CBuildState::GetBuildPhase() != 0) return;
    if (m_players.empty() || !m_players[0] || m_players[0]->IsHidden()) return;
    // This is the counterpart of the test in DrawPlayers: without the tint, channel 2 has already
    // been drawn there with the others.
    if (!g_pLightningView->IsAtmosphereTinted() || g_pLightningView->LightColourAlpha() == 0) return;
    // The fire keeps the look it would have had in the darkened scene, drawn over the dark.
    const uint32_t colour = ryn_SetConstantColor(g_pLightningView->SceneTint() | 0xFF000000u);
    ::DrawPlayers(m_players, *g, x, y, strip, 0x4u);
    ryn_SetConstantColor(colour);
}

void CIsoBuilding::Invalidate(int32_t x, int32_t y) {
    CIsoObject::Invalidate(x, y);
    // A clip may reach past the sprite: its shown frames go with the building.
    if (const CIsoGraphic* g = GetGraphic()) ::InvalidatePlayers(m_players, *g, x, y, g->tilesW - 1);
}

void CIsoBuilding::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // A true result ends the update here, so the construction state can hold back both sound and
    // players.
    if (CBuildState::Update(x, y, strip, g)) return;
    if (!g) return;
    // A working building is heard.
    if (g_pLightningView && strip == g->tilesW - 1 && IsAnimating()) {
        int32_t sx = x, sy = y;
        g_pLightningView->ViewToScene(sx, sy);
        g_pLightningView->RequestBuildingSound(sx, sy, g->typeCode);
    }
    if (m_players.empty()) return;
    StepPlayers(m_players, *g, x, y, strip, IsAnimating(), g_FrameClock.frameTotal);
}

void CMarketHall::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // This goes as in the base class, except that no working sound is requested.
    if (CBuildState::Update(x, y, strip, g) || !g || m_players.empty()) return;
    StepPlayers(m_players, *g, x, y, strip, IsAnimating(), g_FrameClock.frameTotal);
}

void CIsoBuilding::SetProgress(int32_t d, int32_t t, int32_t x, int32_t y, int32_t flag) {
    CBuildState::SetProgress(d, t, x, y, flag, *this, GetGraphic());
}

bool CIsoBuilding::IsAnimating() const {
    if (!g_pLightningView || !g_pLightningView->BuildingEffects() || CBuildState::GetBuildPhase() != 0)
        return false;
    // Buildings without a business move whenever effects are on and construction is finished.
    if (workingBusiness < 0) return true;
    // A workshop shows its work only on the days its owner's business ran there, and in a
    // town that counts only what lies inside the wall, only inside it.
    const uint8_t town = g_pLightningView->GetTownIndex();
    if (town >= g_World.townCount || owner >= g_World.merchantCount || !g_World.merchants) return false;
    const CMerchant& m = g_World.merchants[owner];
    // The mask holds one bit per business: type 83 has business 9, so bit 9 is tested.
    if (town >= std::size(m.townProduction) || !((m.townProduction[town] >> workingBusiness) & 1))
        return false;
    const CTown& t = g_World.towns[town];
    // Only a town with flag 16 set asks for the wall; elsewhere the position does not matter.
    return !(t.flags & 16) || t.plotMap.IsInsideWall(plotX, plotY);
}

// ---- houses ----

bool CHouse::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    // Reading goes through a copy, so p moves on only after a clip has been read completely. For
    // other block types the base class gets p unchanged and reads the type again.
    const uint8_t* q = p;
    int32_t type = 0;
    if (end - q < 4) return false;
    type = static_cast<int32_t>(uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 |
                                uint32_t(q[3]) << 24);
    if (type != 3 && type != 4) return CIsoBuilding::ReadBlock(p, end, g);
    q += 4;
    // Every house file carries the clips; the last one read is the one used.
    CAnimFrameSet clip;
    if (!clip.Read(q, end, g.mainTexture, 0)) return false;
    (type == 3 ? FireClipA : FireClipB) = std::move(clip);
    p = q;
    return true;
}

void CHouse::SetProgress(int32_t d, int32_t t, int32_t x, int32_t y, int32_t flag) {
    if (flag && table) {
        const uint8_t sub = GetHouseSubVariant(this);
        // This is the index of the row's first look. For type 80, look 49 has sub-variant 1, so
        // the row starts at 48. The 255 returned for a non-house subtracts nothing.
        const size_t first = static_cast<size_t>(look) - (sub <= 2 ? sub : 0);
        CIsoGraphic* own = GetGraphicMutable();
        const CIsoGraphic* row = first < table->size() ? &(*table)[first] : nullptr;
        // A look without a site borrows the one of the row's first stage, standing on the
        // same ground line.
        if (own && row && !own->hasFrameSet1 && row->hasFrameSet1 && row != own) {
            own->frameSet1 = row->frameSet1;
            own->frameSet1Mask = row->frameSet1Mask;
            own->hasFrameSet1 = true;
            // If the own sprite[3] is 80 and that of the first look is 60, the site moves by 20.
            // The change is made in the shared table entry, and hasFrameSet1 keeps it from being
            // applied a second time.
            own->frameSet1.offY = static_cast<int16_t>(own->frameSet1.offY + own->sprite[3] - row->sprite[3]);
        }
        // Early in the work the house goes back to the first look of its row. The area is
        // invalidated before the look changes, while the old picture still determines its extent,
        // and the base class then works with the new one.
        if (d <= 44 && sub != 0 && sub <= 2 && row && row->IsLoaded()) {
            Invalidate(x, y);
            look = static_cast<uint8_t>(first);
        }
    }
    CIsoBuilding::SetProgress(d, t, x, y, flag);
}

// ---- farms ----

namespace {

struct FarmClass {
    uint32_t growthDays = 1;
    std::vector<CAnimFrameSet> fields; // by look
};

FarmClass& FarmData(uint32_t type) {
    static FarmClass grain, hemp;
    // Type 84 has its own record; any other code gets the second one, so the function returns a
    // valid record for every input.
    return type == 84 ? hemp : grain;
}

} // namespace

void ClearFarmClips() {
    for (uint32_t t : {83u, 84u})
        FarmData(t) = FarmClass{};
}

bool CFarm::Load(const char* fileName) {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> params;
    uint32_t type = 0;
    // The growth time belongs to the type and not to a single look, so it is read here, apart from
    // the normal load. The value is limited: 0 becomes 1 and 5000 becomes 1000. If any of these
    // reads fails, the old value stays and the base load decides the result.
    if (ReadIsoFile(fileName, bytes) && ReadLetParams(bytes.data(), bytes.size(), params) &&
        ReadLetType(bytes.data(), bytes.size(), type) && params.size() >= 2)
        FarmData(type & 0xFF).growthDays = static_cast<uint32_t>(std::clamp(params[1], 1, 1000));
    return CIsoVariantBuilding::Load(fileName);
}

bool CFarm::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    // The four bytes are the block type, lowest byte first; anything but 3 goes to the base class
    // with p unmoved.
    if (end - p < 4 || p[0] != 3 || p[1] || p[2] || p[3]) return CIsoVariantBuilding::ReadBlock(p, end, g);
    const uint8_t* q = p + 4;
    CAnimFrameSet clip;
    if (!clip.Read(q, end, g.mainTexture, g.snow)) return false;
    FarmClass& data = FarmData(g.typeCode);
    // The list grows up to the current look. Looks in between get empty clips, for which FieldClip
    // returns null.
    if (data.fields.size() <= look) data.fields.resize(look + 1u);
    data.fields[look] = std::move(clip);
    p = q;
    return true;
}

const CAnimFrameSet* CFarm::FieldClip() const {
    const CIsoGraphic* g = GetGraphic();
    if (!g) return nullptr;
    const FarmClass& data = FarmData(g->typeCode);
    return look < data.fields.size() && !data.fields[look].frames.empty() ? &data.fields[look] : nullptr;
}

uint32_t CFarm::GrowthDays() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? FarmData(g->typeCode).growthDays : 1;
}

// ---- gates ----

void CTownGate::SetProgress(int32_t d, int32_t t, int32_t x, int32_t y, int32_t flag) {
    if (flag) {
        CIsoBuilding::SetProgress(d, t, x, y, flag);
        return;
    }
    int32_t pd, pt;
    // d and t describe the whole gate; they are converted to this part's own progress before the
    // base class sees them.
    BuildingEffects::GatePartProgress(Part(), d, t, pd, pt);
    CIsoBuilding::SetProgress(pd, pt, x, y, 0);
}

// CreatePlayers has no argument for the town entry, so it takes it from here. The value must be
// set before CreateIsoObject runs, because that creates the players; -1 stands for no entry.
int32_t CTownGate::s_placingEntry = -1;

void CTownGate::CreatePlayers(const CIsoGraphic* g) {
    m_players.clear();
    m_entry = s_placingEntry;
    // A gate that is no building of the town never moves.
    if (m_entry >= 0) CIsoBuilding::CreatePlayers(g);
}

bool CTownGate::IsPouring() const {
    if (!g_pLightningView || !g_pLightningView->IsTownShown() || m_entry < 0 || !g_World.princeRelations)
        return false;
    const uint8_t town = g_pLightningView->GetTownIndex() & 0x7F;
    const CPrinceRelations& pr = g_World.princeRelations[town];
    const CFuerst* siege = pr.GetSiege();
    if (!pr.IsUnderSiege() || !siege || pr.SiegePitchUse() == 0) return false;
    const CTown& t = g_World.towns[town];
    // Pouring takes pitch in stock and a siege aimed at this very gate. The range check comes
    // before chosenGate is used as an index.
    if (t.goods.stock[GOOD_PITCH] <= 0 || siege->chosenGate >= std::size(siege->gates) ||
        siege->gates[siege->chosenGate] != static_cast<uint32_t>(m_entry))
        return false;
    // Only onto the attackers outside: the cell in front of the gate lies outside the wall.
    int32_t c = plotX + g_pLightningView->GetOriginCol(), r = plotY + g_pLightningView->GetOriginRow();
    // StepTile changes c and r and works in view tiles, so the origin is added before the step and
    // removed after it. The front lies a quarter turn from the wall's line: 32 leads to 96, and
    // 224 to 160.
    if (!g_pLightningView->StepTile(c, r, Orientation() == 32 ? 96 : 160)) return false;
    c -= g_pLightningView->GetOriginCol();
    r -= g_pLightningView->GetOriginRow();
    // Negative cells are ruled out before the casts, which would turn them into huge positions.
    return c >= 0 && r >= 0 && !t.plotMap.IsInsideWall(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
}

void CTownGate::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // A gate placed without a town entry has no players and stops here. The last strip alone steps
    // the pourer, so it advances once per frame.
    if (CBuildState::Update(x, y, strip, g) || !g || m_players.empty() || !m_players[0] ||
        g->channels.empty() || strip != g->tilesW - 1)
        return;
    CAnimPlayer& pourer = *m_players[0];
    const IsoRect& s = g->strips[static_cast<size_t>(strip)];
    const uint32_t now = g_FrameClock.frameTotal;
    if (IsPouring())
        pourer.Step(g->channels[0], x, y, s, true, now);
    else if (pourer.frame != 0 || pourer.IsHidden())
        // The pour runs out and the cauldron comes to rest upright.
        pourer.Step(g->channels[0], x, y, s, true, now);
}

void CTownGate::PartOffset(int32_t part, int32_t& dx, int32_t& dy) const {
    const int32_t halfW = g_pLightningView ? g_pLightningView->GetTileW() / 2 : 17;
    const int32_t halfH = g_pLightningView ? (g_pLightningView->GetTileH() + 1) / 2 : 11;
    // Two tiles a part along the wall: north-east (32) or north-west (224).
    dx = (Orientation() == 32 ? 2 : -2) * part * halfW;
    // With tiles of 34 by 21 the halves are 17 and 11, so part 1 of a gate facing 32 lies 34 to
    // the right and 22 up.
    dy = -2 * part * halfH;
}

void CTownGate::ForEachPart(const std::function<void(CTownGate&, int32_t, int32_t)>& fn) const {
    // The far part first, so that the nearer ones stand in front of it.
    for (int32_t part = 2; part >= 0; --part) {
        // The sum is right only when this gate is part 0, which the callers check. Each part is a
        // temporary gate with just a table and a look; it has no players and is gone after the
        // call to fn.
        const size_t l = static_cast<size_t>(look) + static_cast<size_t>(part);
        if (!table || l >= table->size()) continue;
        CTownGate other;
        other.table = table;
        other.look = static_cast<uint8_t>(l);
        int32_t dx, dy;
        PartOffset(part, dx, dy);
        fn(other, dx, dy);
    }
}

void CTownGate::DrawTinted(int32_t x, int32_t y, uint32_t colour) {
    // Part 0 draws the whole gate and the other parts nothing, otherwise it would be drawn three
    // times. The base method is named in the call because the temporary part 0 would otherwise
    // start the loop again without end.
    if (Part() != 0) return;
    ForEachPart(
        [&](CTownGate& p, int32_t dx, int32_t dy) { p.CIsoObject::DrawTinted(x + dx, y + dy, colour); });
}

void CTownGate::Invalidate(int32_t x, int32_t y) {
    // The other parts invalidate only themselves, while part 0 covers all three.
    if (Part() != 0) {
        CIsoBuilding::Invalidate(x, y);
        return;
    }
    ForEachPart([&](CTownGate& p, int32_t dx, int32_t dy) { p.CIsoObject::Invalidate(x + dx, y + dy); });
}

// ---- variant buildings ----

const CIsoGraphic* CIsoVariantBuilding::GetGraphic() const {
    // 255 is kept free to mean no look. LoadLook refuses to grow a table beyond 250 entries, so no
    // real variant reaches that number.
    if (!table || look == 255 || look >= table->size()) return nullptr;
    return &(*table)[look];
}

bool CIsoVariantBuilding::LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut) {
    if (params.empty()) return false;
    std::vector<CIsoGraphic>& t = *table;
    // Entry 0 is the default look, and a later file of this kind replaces it. Every other file is
    // appended, so the same variant loaded twice takes two entries.
    if (params.size() < 3 || params[2] == 0) {
        if (t.empty()) t.resize(1);
        lookOut = 0;
    } else {
        // Entry 0 is reserved first, so that a variant loaded before the default file lands in
        // entry 1.
        if (t.empty()) t.resize(1);
        if (t.size() >= 250) return false;
        t.emplace_back();
        lookOut = static_cast<uint32_t>(t.size() - 1);
    }
    // CIsoBuilding::Load resizes by tableSize and would otherwise work with the count from before
    // this file.
    tableSize = t.size();
    return true;
}

void CIsoVariantBuilding::PickVariant(uint32_t n, uint32_t mapCells) {
    const size_t size = table ? table->size() : 0;
    // With 4 entries, n = 7 gives 7 % 3 + 1 = 2: the variants 1 to 3 take turns and the default is
    // skipped. It is used when n is not below mapCells or there are no variants.
    if (n < mapCells && size > 1)
        look = static_cast<uint8_t>(n % (size - 1) + 1);
    else
        look = 0;
}

// ---- scenery ----

bool CIsoScenery::ReadParams(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    const uint8_t* q = p;
    // The base class reads the block first; only after its success are the same bytes read again
    // below for the values needed here.
    if (!CStdObj::ReadParams(q, end, g)) return false;
    const uint8_t* start = p;
    int32_t n = static_cast<int32_t>(uint32_t(start[0]) | uint32_t(start[1]) << 8 | uint32_t(start[2]) << 16 |
                                     uint32_t(start[3]) << 24);
    if (n < needParams) return false;
    if (n >= 2) {
        // The count takes bytes 0 to 3 and the first parameter 4 to 7, so the second one starts at
        // 8.
        const uint8_t* v = start + 8;
        kind = static_cast<int32_t>(uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 |
                                    uint32_t(v[3]) << 24);
    }
    p = q;
    return true;
}

// ---- factory ----

CIsoObject* CreateIsoObject(uint32_t type, uint32_t p, bool loading, uint8_t style, uint32_t mapCells) {
    // The code is cut to a byte because it indexes the 256 tables.
    type &= 0xFF;
    if (IsSceneryType(type)) {
        // Scenery objects are made only as templates for loading; placing one returns null.
        if (!loading) return nullptr;
        CIsoScenery* s = type == 23                                ? new CShoreTile()
                         : (type == 6 || type == 10 || type == 55) ? new CDenkmal()
                         : type == CWaterSurface::kType            ? new CWaterSurface()
                         : type == CMauer::kType                   ? new CMauer()
                                                                   : new CIsoScenery();
        if (type == 6 || type == 10 || type == 55 || type == 18) s->needParams = 2;
        return s;
    }
    CIsoBuilding* b = (type == 83 || type == 84)                 ? new CFarm()
                      : IsVariantType(type)                      ? new CIsoVariantBuilding()
                      : (type == 42 || type == 80 || type == 81) ? new CHouse()
                      : type == 47                               ? new CTownGate()
                      : type == 1                                ? new CShipyard()
                      : type == 2                                ? new CTavern()
                      : type == 21                               ? new CHarbour()
                      : type == kFishermanHouseType              ? new CFishermanHouse()
                      : type == 96                               ? new CIronSmelter()
                      : type == CDefenceGun::kType               ? new CDefenceGun()
                      : type == CRepairDock::kType               ? new CRepairDock()
                      : type == 100                              ? new CSawmill()
                      : type == CMarketHall::kType               ? new CMarketHall()
                                                                 : new CIsoBuilding();
    b->table = &Looks()[type];
    // A variant type starts with one entry at least, so that the first default file has a place.
    b->tableSize = IsVariantType(type) ? std::max<size_t>(Looks()[type].size(), 1) : TableSize(type);
    b->workingBusiness = WorkingBusiness(type);
    b->SetDimmable(Dimmable(type));
    if (loading) {
        b->look = 0;
        return b;
    }
    if (IsVariantType(type))
        static_cast<CIsoVariantBuilding*>(b)->PickVariant(p, mapCells);
    else
        b->look = static_cast<uint8_t>(PlacementLook(type, p, style));
    // The look must be set first, since the players are made from its graphic. If that look is not
    // loaded, the building is still returned, but without players. The caller owns it and gives it
    // back through DestroyIsoObject.
    if (const CIsoGraphic* g = b->GetGraphic()) b->CreatePlayers(g);
    return b;
}

void DestroyIsoObject(CIsoObject*& object) {
    if (!object) return;
    // The players go while the object is still whole, so that an override of DestroyPlayers can
    // run; from the base destructor it no longer would. Clearing the caller's pointer makes a
    // second call harmless.
    object->DestroyPlayers();
    delete object;
    object = nullptr;
}

uint8_t GetLookIndex(const CIsoObject* object) {
    const CIsoBuilding* b = dynamic_cast<const CIsoBuilding*>(object);
    // An object that is no building gives 0, the same as a building with its first look.
    return b ? b->look : 0;
}

uint8_t GetHouseSubVariant(const CIsoObject* house) {
    const uint8_t t = house ? house->GetTypeCode() : 0;
    if (t != 42 && t != 80 && t != 81) return 255;
    // Look 49 of type 80 gives 49 % 9 - 3 = 1.
    return static_cast<uint8_t>(GetLookIndex(house) % 9 - HouseBase(t));
}

uint8_t GetHouseDirection(const CIsoObject* house) {
    // Each style holds nine looks facing 32 and then nine facing 224: 49 % 18 is 13, so that house
    // faces 224.
    return GetLookIndex(house) % 18 > 8 ? 224 : 32;
}

uint8_t GetMineDirection(const CIsoObject* mine) {
    return GetLookIndex(mine) == 1 ? 160 : 96;
}
