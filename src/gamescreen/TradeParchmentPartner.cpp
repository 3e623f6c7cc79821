// The trade window's partner button: a market trade opened for the office (the space bar with
// nothing selected) can go on with one of the player's ships or convoys in the town, and back,
// without closing the window and looking for the ship in the harbour.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TradeParchment.h"
#include "gamescreen/TradeParchmentSupport.h"
#include "world/Kontor.h"
#include "world/World.h"

using namespace trade_parchment;

namespace {

// Pixels the caption keeps off the button's edges.
constexpr int32_t kPartnerMargin = 12;

bool SamePartner(const TradePartner& x, const TradePartner& y) {
    return x.kind == y.kind && x.a == y.a;
}

const char* LeaderName(int32_t convoy) {
    const CShip* leader = ConvoyLeader(convoy);
    return leader ? leader->name : "";
}

} // namespace

void CTradePartnerButton::GetTooltipText(CString& out, int32_t) const {
    out.Empty();
    if (!owner) return;
    const std::string tip = owner->PartnerTip();
    if (!tip.empty()) out = tip.c_str();
}

std::vector<TradePartner> CTradeParchment::PartnersInTown() const {
    std::vector<TradePartner> out;
    if (!IsMarketKind() || m_b < 0 || m_b >= static_cast<int32_t>(g_World.townCount)) return out;
    const uint16_t me = g_Session.localMerchantIndex;
    if (FindKontor(me, static_cast<uint32_t>(m_b))) out.push_back({kTradeMarketKontor, me});
    CFleetManager& fm = g_FleetManager;
    // Ships lying in a town outside any convoy are on the port list; a convoy's on the active one.
    uint32_t guard = 0;
    for (uint16_t i = fm.portShipsHead; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].next) {
        const CShip* s = TradingShip(i);
        if (s && s->owner == me && s->currentTown == m_b && !fm.GetConvoy(s->convoy))
            out.push_back({kTradeMarketShip, i});
    }
    // In the fleet's order, whatever order the port list keeps them in.
    std::sort(out.begin() + (out.empty() || out[0].kind != kTradeMarketKontor ? 0 : 1), out.end(),
              [](const TradePartner& x, const TradePartner& y) { return x.a < y.a; });
    const size_t ships = out.size();
    guard = 0;
    for (uint16_t c = fm.activeConvoysHead; c < fm.convoyCapacity && guard++ <= fm.convoyCapacity;
         c = fm.convoys[c].next) {
        const CConvoy& convoy = fm.convoys[c];
        const CShip* leader = ConvoyLeader(c);
        if (leader && convoy.owner == me && convoy.town == m_b && leader->currentTown == m_b)
            out.push_back({kTradeMarketConvoy, c});
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(ships), out.end(),
              [](const TradePartner& x, const TradePartner& y) { return x.a < y.a; });
    return out;
}

bool CTradeParchment::NextPartner(TradePartner& next) const {
    const std::vector<TradePartner> all = PartnersInTown();
    const TradePartner shown{m_kind, m_a};
    for (size_t k = 0; k < all.size(); ++k)
        if (SamePartner(all[k], shown)) {
            // The side shown comes again after all the others.
            if (all.size() == 1) return false;
            next = all[(k + 1) % all.size()];
            return true;
        }
    // A side no longer in the list (a ship that joined a convoy meanwhile) goes on with the first.
    if (all.empty()) return false;
    next = all.front();
    return true;
}

std::string CTradeParchment::PartnerTip() const {
    TradePartner next;
    if (!NextPartner(next)) return "";
    switch (next.kind) {
    case kTradeMarketKontor:
        return "Trade from your trading office in this town instead";
    case kTradeMarketConvoy:
        return std::string("Trade with the convoy of the ") + LeaderName(next.a) + " lying here instead";
    default: {
        const CShip* s = TradingShip(next.a);
        return std::string("Trade with your ship ") + (s ? s->name : "") + " lying here instead";
    }
    }
}

void CTradeParchment::ShowPartnerButton() {
    TradePartner next;
    const bool shown = IsShowing() && NextPartner(next);
    if (!shown) next = TradePartner{};
    if (shown == m_partner.IsVisible() && SamePartner(next, m_nextPartner)) return;
    m_nextPartner = next;
    std::string caption;
    if (next.kind == kTradeMarketKontor) {
        caption = "Office";
    } else if (next.kind == kTradeMarketConvoy) {
        caption = std::string("Convoy: ") + LeaderName(next.a);
    } else if (const CShip* s = shown ? TradingShip(next.a) : nullptr) {
        caption = std::string("Ship: ") + s->name;
    }
    // A long name is cut to the button's face.
    caption = FitParchmentText(m_partner.GetFontId(), caption, m_partner.GetWidth() - kPartnerMargin);
    m_partner.SetText(caption.c_str());
    m_partner.SetVisible(shown);
    m_partner.Enable(shown);
    g_ScreenList.InvalidateRect(RECT{m_partner.GetX(), m_partner.GetY(),
                                     m_partner.GetX() + m_partner.GetWidth(),
                                     m_partner.GetY() + m_partner.GetHeight()});
}
