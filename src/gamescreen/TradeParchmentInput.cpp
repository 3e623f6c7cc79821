// The trade window's input: the quantity step (buttons or keys 1 to 4) and the row buttons,
// each click becoming one game command whose amount is limited to what the giving side holds
// and the taking side has room for. The executor checks money, stock and room again when the
// command runs; nothing here changes the game.
#include <algorithm>

#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/handlers/TradeCommands.h"
#include "gamescreen/TradeParchment.h"
#include "gamescreen/TradeParchmentSupport.h"
#include "world/Goods.h"

using namespace trade_parchment;

namespace {

// Turns one frame of clicks and keys into game commands. HandleInput first deals with closing, a
// side that can no longer trade and a change of partner, then settles the quantity step, and only
// then looks at the row buttons, so a click uses the step chosen in the same frame.
// MakeTradeCommand sizes the command from the amounts and capacities last read into the window,
// converting trade units to barrels and then to goods units. An amount of 0 posts nothing.
constexpr int32_t kStepUnits[kTradeSteps] = {1, 5, 50, 0};
constexpr int32_t kFirstArmamentRow = 4;
constexpr int32_t kHandWeaponGood = 20;
// One hand weapon in the window is ten goods units in the command and in the hold.
constexpr int32_t kHandWeaponLoad = 10;

bool IsLastGood(int32_t good) {
    return !IsBarrelGood(static_cast<uint32_t>(good));
}

// Goods units of n barrels; a load good only in whole loads.
int32_t BarrelsToUnits(int32_t good, int64_t barrels) {
    int64_t units = barrels * kBarrelUnits;
    if (IsLastGood(good)) units -= units % kLoadUnits;
    return static_cast<int32_t>(std::clamp<int64_t>(units, 0, INT32_MAX));
}

} // namespace

// In the armament view row 2 is good 22, while rows from 4 on are items and give -1.
int32_t CTradeParchment::GoodOfRow(int32_t row) const {
    if (m_kind == kTradeShipArmament) return row < kFirstArmamentRow ? kHandWeaponGood + row : -1;
    return row >= 0 && row < kGoodCount ? row : -1;
}

void CTradeParchment::SelectStep(int32_t step) {
    if (step < 0 || step >= kTradeSteps) return;
    // The old button must be unchecked before m_step moves, or two steps would stay checked.
    // Market prices depend on the step and are worked out again.
    m_quantity[m_step].SetChecked(false);
    m_step = step;
    m_quantity[m_step].SetChecked(true);
    InvalidateTradeColumns();
    if (IsMarketKind()) ComputeUnitPrices();
}

bool CTradeParchment::MakeTradeCommand(int32_t row, bool column2, GameCommand& command) const {
    const uint16_t local = g_Session.localMerchantIndex;
    const uint16_t a = static_cast<uint16_t>(m_a);
    const uint16_t b = static_cast<uint16_t>(m_b);
    // The last step means everything, so its 0 in the table is not used. With 3 in stock, step 5
    // gives 3; a negative stock gives 0.
    const auto limit = [this](int32_t giving) {
        const int32_t n = m_step == kTradeStepMax ? giving : kStepUnits[m_step];
        return std::max(std::min(n, giving), 0);
    };

    if (m_kind == kTradeShipArmament) {
        if (row < kFirstArmamentRow) {
            const int32_t good = kHandWeaponGood + row;
            int32_t n = limit(column2 ? m_right[good] : m_left[good]);
            if (column2) {
                // The capacity is in goods units but the used hold in barrels, hence the factor. A
                // remaining space of 37 units takes 3 weapons.
                const int64_t space = static_cast<int64_t>(m_leftCapacity) -
                                      static_cast<int64_t>(m_left[kTradeUsedHold]) * kBarrelUnits;
                n = static_cast<int32_t>(std::min<int64_t>(n, std::max<int64_t>(space, 0) / kHandWeaponLoad));
            }
            if (n <= 0) return false;
            command =
                MakeShipKontorGoodsCommand(n * kHandWeaponLoad, a, static_cast<uint16_t>(good), column2);
            // The maker is not given the merchant, so the local one is written in afterwards;
            // convoy makers take it as an argument.
            command.SetU16(12, local);
            return true;
        }
        const int32_t item = row - kFirstArmamentRow;
        if (item >= kTradeArmamentCount) return false;
        const int32_t n = limit(column2 ? m_rightArms[item] : m_leftArms[item]);
        if (n <= 0) return false;
        // Item -1 is the cutlasses, 0..5 the ship weapons.
        command =
            MakeShipKontorWeaponsCommand(static_cast<uint32_t>(item - 1), static_cast<uint8_t>(m_b), !column2,
                                         static_cast<uint32_t>(m_a), static_cast<uint32_t>(n));
        return true;
    }

    const int32_t good = GoodOfRow(row);
    if (good < 0) return false;
    const uint16_t g = static_cast<uint16_t>(good);
    if (IsMarketKind()) {
        int32_t units = 0;
        if (column2) {
            int64_t n = limit(m_left[good]);
            // Stock of a load good counts loads, and ten barrels make one here, so that the amount
            // can be compared with free barrels: 5 loads become 50, and 34 free barrels cut that
            // to 34 before rounding.
            if (IsLastGood(good)) n *= 10;
            if (m_kind != kTradeMarketKontor) n = std::min<int64_t>(n, FreeFass(m_right, m_rightCapacity));
            units = BarrelsToUnits(good, n);
        } else {
            // Selling is not limited by room, only by what the right side holds; the sale unit
            // converts the amount directly.
            const int64_t n = limit(m_right[good]);
            units = static_cast<int32_t>(std::min<int64_t>(n * GetSaleUnit(g), INT32_MAX));
        }
        if (units <= 0) return false;
        switch (m_kind) {
        case kTradeMarketShip:
            command = column2 ? MakeShipBuyCommand(units, g, a, b) : MakeShipSellCommand(units, g, a, b);
            command.SetU16(12, local);
            return true;
        case kTradeMarketConvoy:
            command = column2 ? MakeConvoyBuyCommand(units, g, a, local, b)
                              : MakeConvoySellCommand(units, g, a, local, b);
            return true;
        default:
            command = column2 ? MakeKontorBuyCommand(units, g, a, b) : MakeKontorSellCommand(units, g, a, b);
            command.SetU16(12, local);
            return true;
        }
    }

    // Between a ship or convoy (left) and the kontor (right); column 2 loads the ship.
    int64_t n = limit(column2 ? m_right[good] : m_left[good]);
    if (IsLastGood(good)) n *= 10;
    // Only loading is cut to the free hold; unloading into the kontor has no room limit here.
    if (column2) n = std::min<int64_t>(n, FreeFass(m_left, m_leftCapacity));
    const int32_t units = BarrelsToUnits(good, n);
    if (units <= 0) return false;
    if (m_kind == kTradeConvoyKontor) {
        command = MakeConvoyKontorGoodsCommand(units, a, g, local, column2);
    } else {
        command = MakeShipKontorGoodsCommand(units, a, g, column2);
        command.SetU16(12, local);
    }
    return true;
}

void CTradeParchment::HandleInput() {
    if (!IsShowing()) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // The ship or leader may have left its trading state since the window opened, so this is
    // tested before any command is built.
    const bool shipGone = (m_kind == kTradeShipKontor || m_kind == kTradeMarketShip) && !TradingShip(m_a);
    const bool convoyGone =
        (m_kind == kTradeConvoyKontor || m_kind == kTradeMarketConvoy) && !ConvoyLeader(m_a);
    if (shipGone || convoyGone) {
        Close();
        return;
    }
    if (m_partner.WasClicked()) {
        // The window stays where it is and trades from the next side.
        TradePartner next;
        // Open switches the side, so the rest of this frame's input is dropped rather than applied
        // to the new partner.
        if (NextPartner(next)) Open(next.kind, next.a, m_b);
        return;
    }

    bool counted = false;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kTradeSteps; ++i) {
        bool c = m_quantity[i].IsChecked();
        uint8_t& key = g_KeyTable['1' + i];
        if (key != 0) {
            c = true;
            // Clearing the key uses up the press, so it is not read again next frame.
            key = 0;
        }
        counted |= c;
        if (c && i != m_step && chosen < 0) chosen = i;
    }
    // The current step's button normally stays checked, so only a different one counts as a
    // choice. If none is checked, the current one was clicked off and is set again.
    if (chosen >= 0)
        SelectStep(chosen);
    else if (!counted)
        m_quantity[m_step].SetChecked(true);

    const int32_t rows =
        m_kind == kTradeShipArmament ? std::min(m_rowButtonCount, kTradeArmamentRows) : m_rowButtonCount;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            if (!m_rowButtons[c][r].WasClicked()) continue;
            GameCommand command;
            if (!MakeTradeCommand(r, c == 0, command)) return;
            g_Session.SendCommand(command);
            // Posting does not change m_left or m_right, so a second command would be sized from
            // the same amounts; market trades stop after one per frame.
            if (IsMarketKind()) return;
        }
}
