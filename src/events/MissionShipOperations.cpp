// The mission scripts' operations on ships, settings, town attacks, pirates and hand-overs.
#include <algorithm>
#include <cstring>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/ControlStep.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/LetterLayouts.h"
#include "events/MissionRun.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/SeaNavigation.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Walks the chain of a merchant's ships from `first` until `fn` answers true; a chain that
// leads round in a circle ends once it has passed as many ships as the fleet has.
template <class Fn> void WalkOwnerShips(uint16_t first, Fn fn) {
    uint32_t guard = 0;
    for (uint16_t i = first; i < g_FleetManager.GetShipCount() && guard++ <= g_FleetManager.GetShipCount();
         i = g_FleetManager.ships[i].nextOfOwner)
        if (fn(i)) return;
}

} // namespace

namespace mission_detail {

// Ships: their state, cargo and crews, and orders to one ship.
std::optional<bool> MissionRun::ShipOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    switch (op) {
    case 40: {
        const int32_t s = *Reg(1);
        const CShip* ship = s >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        *Reg(2) = ship && ship->condition >= 1 ? ship->owner : static_cast<int32_t>(w.merchantCount);
        return true;
    }
    case 59:
    case 66:
    case 78: {
        const int32_t s = *Reg(1);
        const CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        int32_t v = -1;
        if (ship) {
            if (op == 59) v = ship->crew;
            if (op == 66)
                v = ship->maxCondition > 0 ? std::max<int32_t>(static_cast<int32_t>(int64_t{ship->condition} *
                                                                                    100 / ship->maxCondition),
                                                               ship->condition > 0 ? 1 : 0)
                                           : 0;
            if (op == 78) v = ship->load / 200;
        }
        *Reg(2) = v;
        return true;
    }
    case 3: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t type = *Reg(2);
        int32_t n = 0;
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t s) {
                n += type >= 4 || (g_FleetManager.ships[s].type & 3) == type;
                return false;
            });
        }
        *Reg(3) = n;
        return true;
    }
    case 22: {
        const int32_t s = *Reg(1);
        const ScheduledEvent* other = s >= 0 ? m_queue.GetEvent(static_cast<uint32_t>(s)) : nullptr;
        *Reg(2) = other && other->type != EVENT_FREE ? other->U16(8) : -1;
        return true;
    }
    case 30: {
        const int32_t s = *Reg(1);
        const CShip* ship = s >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        *Reg(2) = ship && ship->state < 15 && ship->state != 2 && ship->state != 3 ? ship->currentTown : -1;
        return true;
    }
    case 42: {
        const int32_t t = *Reg(1), s = *Reg(2);
        const CShip* ship = s >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        const uint16_t st = ship ? ship->state : 0xFFFF;
        *Reg(3) = ship && ship->currentTown == t && (st == 0 || st == 1 || (st >= 4 && st <= 8) || st == 16)
                      ? 1
                      : 0;
        return true;
    }
    case 62: {
        const int32_t s = *Reg(1), good = *Reg(2);
        const CShip* ship = s >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        *Reg(3) = ship && good >= 0 && good < static_cast<int32_t>(SHIP_GOODS)
                      ? ship->cargo[good] / GetSaleUnit(good)
                      : -1;
        return true;
    }
    case 102: {
        const int32_t record = *Reg(1);
        int32_t found = -1;
        for (uint16_t s = 0; s < g_FleetManager.GetShipCount(); ++s)
            if (g_FleetManager.ships[s].state == SHIP_PIRATE && g_FleetManager.ships[s].captain == record) {
                found = s;
                break;
            }
        *Reg(2) = found;
        return true;
    }
    case 81: {
        const int32_t record = *Reg(1);
        for (uint16_t s = 0; s < g_FleetManager.GetShipCount(); ++s)
            if (g_FleetManager.ships[s].state == SHIP_PIRATE && g_FleetManager.ships[s].captain == record) {
                g_FleetManager.ships[s].condition = 0;
                g_FleetManager.ships[s].SetFlags(SHIPCHG_CONDITION);
                break;
            }
        return true;
    }
    case 234:
    case 235:
    case 242:
    case 244: {
        const int32_t s = *Reg(1);
        CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        const int32_t a = op == 234 ? 0 : *Reg(2);
        const int64_t b = op == 244 ? *Reg(3) : 0;
        if (!ship) return true;
        if (op == 234 && ship->currentTown != 0) {
            ship->condition = 0;
            ship->RecalcLoad();
        } else if (op == 235) {
            ship->crew = static_cast<uint16_t>(std::clamp(a, 0, 0xFFFF));
            ship->RecalcLoad();
        } else if (op == 242) {
            const int32_t n = ship->ticker + a;
            ship->ticker = static_cast<uint8_t>(n >= 127 || n < 0 ? 0 : n);
            ship->SetFlags(SHIPCHG_CARGO);
        } else if (op == 244 && a >= 0 && a < static_cast<int32_t>(SHIP_GOODS)) {
            const int32_t unit = GetSaleUnit(static_cast<uint32_t>(a));
            if (b >= 0) {
                const int64_t room = std::max<int64_t>(int64_t{ship->capacity} - ship->load, 0);
                const int64_t gain = std::min<int64_t>(b * unit, room) / unit * unit;
                ship->cargo[a] += static_cast<int32_t>(gain);
            } else {
                ship->cargo[a] = static_cast<int32_t>(std::max<int64_t>(ship->cargo[a] + b * unit, 0));
            }
            ship->RecalcLoad();
            ship->SetFlags(SHIPCHG_CARGO);
        }
        return true;
    }
    case 65: {
        const int32_t percent = *Reg(1), s = *Reg(2);
        CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        int32_t done = 0;
        if (ship) {
            const CConvoy* c = g_FleetManager.GetConvoy(ship->convoy);
            const CShip* judge = c ? g_FleetManager.GetShip(c->leader) : nullptr;
            const uint16_t st = (judge ? judge : ship)->state;
            if (st <= 3 || st == 8 || st == 9 || st == 15 || st == 18 || st == 20) {
                ship->condition =
                    static_cast<int32_t>(int64_t{ship->maxCondition} * std::clamp(percent, 0, 100) / 100);
                ship->SetFlags(SHIPCHG_CONDITION);
                done = 1;
            }
        }
        *Reg(3) = done;
        return true;
    }
    case 93: {
        const int32_t s = *Reg(1), m = *Reg(2), value = *Reg(3);
        if (s >= 0 && g_FleetManager.GetShip(static_cast<uint16_t>(s)) && MerchantOf(m))
            g_FleetManager.ChangeShipOwner(static_cast<uint16_t>(s), static_cast<uint8_t>(m), value, value,
                                           255);
        return true;
    }
    case 103: {
        const int32_t m = *Reg(1), typeValue = *Reg(2), strength = *Reg(3), t = *Reg(4);
        int32_t made = -1;
        if (MerchantOf(m) && w.townCount) {
            uint16_t typeWord = static_cast<uint16_t>(typeValue & 0xFFFF);
            const uint16_t s = g_FleetManager.SpawnShip(
                typeWord, strength, static_cast<uint8_t>(static_cast<uint32_t>(std::max(t, 0)) % w.townCount),
                static_cast<uint8_t>(m));
            if (g_FleetManager.GetShip(s)) made = s;
        }
        *Reg(5) = made;
        return true;
    }
    case 241: {
        const int32_t s = *Reg(1), n = *Reg(2);
        CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        int32_t* r3 = Reg(3);
        if (ship && n >= 1)
            *r3 = ship->AddExtraLoadUnits(static_cast<uint8_t>(std::min(n, 255))) ? 1 : 0;
        else if (ship)
            ship->RemoveExtraLoadUnits(static_cast<uint8_t>(std::min(-n, 255)));
        return true;
    }
    case 243: {
        const int32_t s = *Reg(1), t = *Reg(2);
        CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        if (ship && ship->state != 17) {
            ship->targetTown = static_cast<uint8_t>(t);
            ship->routeFlags = static_cast<uint8_t>(ship->routeFlags | 4);
        }
        return true;
    }
    case 108: {
        const int32_t s = *Reg(1) & 0xFF;
        CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(s));
        const bool set = *Reg(2) != 0;
        if (ship)
            ship->routeFlags = static_cast<uint8_t>(set ? ship->routeFlags | 0x40 : ship->routeFlags & ~0x40);
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Choosing among a merchant's ships; the mark on a share of the computer merchants' ships.
std::optional<bool> MissionRun::ShipChoiceOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    switch (op) {
    case 32:
        *Reg(1) = g_FleetManager.shipNameCursor;
        return true;
    case 43:
    case 85:
    case 87:
    case 90:
    case 109:
    case 110: {
        const int32_t mi = *Reg(1), t = *Reg(2);
        const int32_t good = op == 90 ? *Reg(3) : 0;
        const CTown* filterTown = op == 109 ? TownOf(*Reg(4)) : op == 110 ? TownOf(*Reg(5)) : nullptr;
        const CMerchant* m = MerchantOf(mi);
        int32_t best = -1;
        int64_t bestValue = -1;
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                if (ship.currentTown != t || ship.state >= 4 || (ship.routeFlags & 1)) return false;
                // Large ships only where the town's harbour takes them.
                if ((op == 109 || op == 110) && filterTown && (filterTown->flags & 1) && (ship.type & 3) >= 2)
                    return false;
                int64_t value = 0;
                if (op == 43 || op == 110) value = std::max<int64_t>(int64_t{ship.capacity} - ship.load, 0);
                if (op == 85 || op == 109) value = ship.weaponStrength;
                if (op == 87) value = ship.Speed();
                if (op == 90)
                    value = good >= 0 && good < static_cast<int32_t>(SHIP_GOODS) ? ship.cargo[good] : 0;
                if (value > bestValue) {
                    bestValue = value;
                    best = i;
                }
                return false;
            });
        }
        if (op == 43 || op == 110) {
            *Reg(3) = best;
            *Reg(4) = best >= 0 ? static_cast<int32_t>(bestValue / 2000) : 0;
        } else if (op == 90) {
            *Reg(4) = best;
        } else {
            *Reg(3) = best;
        }
        return true;
    }
    case 54:
    case 112: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t filter = *Reg(3);
        std::vector<uint16_t> ships;
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                const CConvoy* c = g_FleetManager.GetConvoy(ship.convoy);
                if (c && op == 54) return false;
                const CShip* judge = c && op == 112 ? g_FleetManager.GetShip(c->leader) : &ship;
                if (!judge || ship.condition < 1 || ship.crew == 0) return false;
                const bool passes = filter == 0 ? judge->state == 15 : filter == 1 ? judge->state < 4 : true;
                if (passes) ships.push_back(i);
                return false;
            });
        }
        const uint32_t pop = w.townCount ? static_cast<uint32_t>(w.towns[0].population) : 0;
        *Reg(2) = ships.empty() ? -1 : ships[(now + m_slot + pop) % ships.size()];
        return true;
    }
    case 64: {
        const int32_t below = *Reg(1), percent = *Reg(2), filter = *Reg(4);
        const CMerchant* m = MerchantOf(*Reg(3));
        int32_t found = -1;
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                const int64_t p =
                    ship.maxCondition > 0 ? int64_t{ship.condition} * 100 / ship.maxCondition : 0;
                const bool passes = filter == 0 ? ship.state == 15 : filter == 1 ? ship.state < 4 : true;
                if (passes && (below == 0 ? p < percent : p >= percent)) {
                    found = i;
                    return true;
                }
                return false;
            });
        }
        *Reg(5) = found;
        return true;
    }
    case 114: {
        const CMerchant* m = MerchantOf(*Reg(1));
        int32_t found = static_cast<int32_t>(g_FleetManager.GetShipCount());
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                const CConvoy* c = g_FleetManager.GetConvoy(ship.convoy);
                if (ship.state != 20 && (!c || c->kind >= 3)) {
                    found = i;
                    return true;
                }
                return false;
            });
        }
        *Reg(2) = found;
        return true;
    }
    case 100: {
        const int32_t percent = std::clamp(*Reg(1), 0, 100);
        uint32_t acc = 0;
        for (uint32_t mi = 0; mi < w.merchantCount; ++mi) {
            const CMerchant& m = w.merchants[mi];
            if (m.aiKind == 0 || (m.aiKind & 6)) continue;
            WalkOwnerShips(m.firstShip, [&](uint16_t i) {
                CShip& ship = g_FleetManager.ships[i];
                acc += static_cast<uint32_t>((100 - percent) * 65536 / 100);
                if (acc >= 65536) {
                    ship.routeFlags = static_cast<uint8_t>(ship.routeFlags | 0x20);
                    acc &= 0xFFFF;
                } else {
                    ship.routeFlags = static_cast<uint8_t>(ship.routeFlags & ~0x20);
                }
                return false;
            });
        }
        return true;
    }
    case 31: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t position = *Reg(2);
        int32_t found = -1;
        if (m && position >= 0 && position < 40) {
            const int64_t reach = Event()->U16(MISSION_NUMBER) == 308 ? 80 : 27;
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                const int64_t dx = ship.MapX() - kMissionPositions[position][0];
                const int64_t dy = ship.MapY() - kMissionPositions[position][1];
                if (dx * dx + dy * dy < reach) {
                    found = i;
                    return true;
                }
                return false;
            });
        }
        *Reg(3) = found;
        return true;
    }
    case 38:
    case 39: {
        const int32_t who = *Reg(1), good = *Reg(2);
        const uint16_t wanted = op == 38 ? 0 : 15;
        std::vector<uint16_t> picks;
        int64_t xs = 0;
        for (uint32_t mi = 0; mi < w.merchantCount; ++mi) {
            if (w.merchants[mi].aiKind != 0 || (who != -1 && static_cast<int32_t>(mi) != who)) continue;
            WalkOwnerShips(w.merchants[mi].firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                if (ship.state == wanted && good >= 0 && good < static_cast<int32_t>(SHIP_GOODS) &&
                    ship.cargo[good] > 0) {
                    picks.push_back(i);
                    xs += ship.MapX();
                    return true;
                }
                return false;
            });
        }
        *Reg(3) = picks.empty() ? -1 : picks[static_cast<size_t>(std::max<int64_t>(xs, 0) % picks.size())];
        return true;
    }
    case 50: {
        uint8_t n = 0;
        if (!Byte(m_at + 1, n)) return false;
        const CMerchant* m = MerchantOf(*Reg(2));
        std::vector<int32_t> excluded;
        for (uint32_t k = 0; k < n; ++k)
            excluded.push_back(*Reg(5 + k));
        int32_t foundTown = -1, foundShip = -1;
        if (m && !m_broken) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                if (ship.state != 0) return false;
                if (std::find(excluded.begin(), excluded.end(), ship.currentTown) != excluded.end())
                    return false;
                foundTown = ship.currentTown;
                foundShip = i;
                return true;
            });
        }
        *Reg(3) = foundTown;
        *Reg(4) = foundShip;
        return true;
    }
    default:
        return std::nullopt;
    }
}

// The game's settings, letters about towns, and attacks on towns.
std::optional<bool> MissionRun::SettingsOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    switch (op) {
    case 8:
    case 53: {
        uint8_t bytes[GAME_SETTINGS_SIZE];
        g_GameSettings.Encode(bytes);
        if (op == 53) {
            *Reg(1) = bytes[22];
            return true;
        }
        if (bytes[12] <= 1) {
            *Reg(1) = static_cast<int32_t>(LocalMerchant());
            return true;
        }
        int32_t best = -1;
        for (uint32_t i = 0; i < w.merchantCount; ++i)
            if (w.merchants[i].aiKind == 0 &&
                (best < 0 || w.merchants[i].companyValue > w.merchants[best].companyValue))
                best = static_cast<int32_t>(i);
        *Reg(1) = best;
        return true;
    }
    case 15: {
        int32_t n = 0;
        for (const auto& nest : g_FleetManager.townAttacks) {
            if (!nest) continue;
            uint32_t guard = 0;
            for (uint16_t i = nest->firstShip;
                 i < g_FleetManager.GetShipCount() && guard++ <= g_FleetManager.GetShipCount();
                 i = g_FleetManager.ships[i].next)
                ++n;
        }
        *Reg(1) = n;
        return true;
    }
    case 101: {
        // Of two towns with the name (one renamed or founded) the name lists answer the later.
        const int32_t line = *Reg(1);
        const uint8_t slot =
            line >= 0 && line < 256 ? g_NameLists.FindTownNameSlot(static_cast<uint8_t>(line)) : 255;
        *Reg(2) = slot < w.townCount ? slot : -1;
        return true;
    }
    case 80: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t key = *Reg(2);
        const uint32_t since = static_cast<uint32_t>(*Reg(3)) & ~0xFFu;
        const int32_t bits = *Reg(4);
        int64_t sum = 0;
        if (m) {
            uint32_t steps = 0;
            for (uint16_t l = m->letterListHead;
                 l < g_MessageQueue.GetCapacity() && steps++ < g_MessageQueue.GetCapacity();
                 l = g_MessageQueue.GetMessage(l)->next) {
                const PlayerMessage* p = g_MessageQueue.GetMessage(l);
                if (p->type != BRIEFSINN_KAMPFINFO_MISSION || p->U16(8) != key) continue;
                if (GetTickFromDate(p->day, static_cast<uint8_t>(p->Month() + 1), p->year) < since) continue;
                if (bits & 1) sum += p->U16(14);
                if (bits & 2) sum += p->U16(12);
                if (bits & 4) sum += p->U16(10);
            }
        }
        *Reg(5) = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
        return true;
    }
    case 92: {
        const int32_t who = *Reg(1), t = *Reg(2);
        const uint32_t since = static_cast<uint32_t>(*Reg(3)) & ~0xFFu;
        int32_t found = 0;
        uint32_t steps = 0;
        for (uint16_t l = g_MessageQueue.GetGeneralHead();
             l < g_MessageQueue.GetCapacity() && steps++ < g_MessageQueue.GetCapacity();
             l = g_MessageQueue.GetMessage(l)->next) {
            const PlayerMessage* p = g_MessageQueue.GetMessage(l);
            if (GetTickFromDate(p->day, static_cast<uint8_t>(p->Month() + 1), p->year) < since) break;
            if (p->subject != t) continue;
            // A beaten-off attack counts for the merchant the news names; its byte 13 only tells
            // a hideout from a town.
            const CMerchant* named = p->type == BRIEFSINN_SEEBELAG_SIEG ? MerchantOf(who) : nullptr;
            if ((named && AttackBeatenOffLetter::Of(*p).Names(static_cast<uint32_t>(who), named->firstName,
                                                              named->familyName)) ||
                (p->type == BRIEFSINN_SEEBELAG_VERL && p->U8(15) == who)) {
                found = 1;
                break;
            }
        }
        *Reg(4) = found;
        return true;
    }
    case 104: {
        const int32_t r1 = *Reg(1), r2 = *Reg(2), m = *Reg(3), subject = *Reg(4), r5 = *Reg(5), r6 = *Reg(6);
        const int32_t r7 = *Reg(7), r8 = *Reg(8);
        const CMerchant* mm = MerchantOf(m);
        if (!mm) return true;
        const int32_t a = ((r7 % 3) + 3) % 3, b = ((r8 % 3) + 3) % 3;
        int32_t quality = a < b ? (b < 2 ? 0 : 5) : (a < 2 ? 5 : 10);
        quality += static_cast<int32_t>(now % 5);
        if (!(mm->male & 1)) quality += 15;
        PlayerMessage letter = Letter(BRIEFSINN_WERBER_2NDBRIEF, static_cast<uint8_t>(subject));
        letter.SetU8(8, static_cast<uint8_t>(r1));
        letter.SetU8(9, static_cast<uint8_t>(r2));
        letter.SetU8(10, static_cast<uint8_t>(((a + b) % 8) / 2));
        letter.SetU8(11, static_cast<uint8_t>(subject));
        letter.SetU8(12, static_cast<uint8_t>((mm->male & 1) ? (r5 | 0x80) : r5));
        letter.SetU8(13, static_cast<uint8_t>(r6));
        letter.SetU8(14, static_cast<uint8_t>(quality));
        letter.SetU8(15, 14);
        g_MessageQueue.Post(m, letter);
        return true;
    }
    case 99: {
        const int32_t m = *Reg(1), type = *Reg(2), count = *Reg(3), t = *Reg(4);
        if (count == 0 || m < 0 || t < 0) return true;
        const CKontor* k = w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), false);
        if (!k) return true;
        const CTown& tt = w.towns[static_cast<uint32_t>(t)];
        int32_t issued = 0;
        for (uint16_t head : {k->firstBusiness, k->firstHouse}) {
            uint32_t steps = 0;
            for (uint32_t i = head; i < tt.buildingCount && steps++ < tt.buildingCount && issued < count;
                 i = tt.buildings[i].next)
                if (tt.buildings[i].type == type) {
                    g_Session.SendCommand(MakeHouseAuctionOfferCommand(static_cast<uint32_t>(t),
                                                                       static_cast<uint32_t>(m),
                                                                       tt.buildings[i].x, tt.buildings[i].y));
                    ++issued;
                }
        }
        return true;
    }
    case 116: {
        const int32_t mi = *Reg(1), t = *Reg(2), space = *Reg(3);
        const CTown* filterTown = TownOf(*Reg(5));
        const CMerchant* m = MerchantOf(mi);
        int32_t chosen = -1;
        if (m) {
            WalkOwnerShips(m->firstShip, [&](uint16_t i) {
                const CShip& ship = g_FleetManager.ships[i];
                if (ship.currentTown != t || ship.state >= 4 || (ship.routeFlags & 1)) return false;
                if (filterTown && (filterTown->flags & 1) && (ship.type & 3) >= 2) return false;
                if (int64_t{ship.capacity} - ship.load <= int64_t{space} * 200) return false;
                const bool inConvoy = g_FleetManager.GetConvoy(ship.convoy) != nullptr;
                if (chosen >= 0 && inConvoy) return false;
                chosen = i;
                return false;
            });
        }
        *Reg(4) = chosen;
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Pirates and sieges for a mission, pirate hunts, towns' needs, holds and hand-overs.
std::optional<bool> MissionRun::PirateOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    switch (op) {
    case 231:
    case 233:
    case 249: {
        uint8_t entry = 0;
        if (!Byte(m_at + 4, entry)) return false;
        const int32_t names = *Reg(1);
        const int32_t r2 = *Reg(2);
        const int32_t variant = *Reg(3);
        int32_t* result = Reg(4);
        if (m_broken) return false;
        if (SessionLocalPlayerId() == 0)
            g_Session.SendCommand(MakeMissionPirateCommand(
                op == 233 ? 0xFFFF : static_cast<uint16_t>(r2), static_cast<uint8_t>(names >> 8),
                static_cast<uint8_t>(names), m_slot, entry, static_cast<uint8_t>(variant),
                op == 233 ? static_cast<uint8_t>(r2) : 0xFF));
        *result = -1;
        return true;
    }
    case 250: {
        const int32_t t = *Reg(1);
        const CTown* tt = TownOf(t);
        // Decided once, on the host, like every command a mission issues.
        if (!tt || tt->GetExpansionStage() == 255 || SessionLocalPlayerId() != 0) return true;
        const uint32_t year = w.year;
        const uint8_t variant = static_cast<uint8_t>(year < 1350 ? 0 : year >= 1400 ? now % 3 : now % 2);
        const uint8_t bonus = w.townCount ? static_cast<uint8_t>(w.towns[0].population) : 0;
        g_Session.SendCommand(MakePrinceSiegeCommand(static_cast<uint32_t>(t), variant, bonus, false));
        return true;
    }
    // ---- Pirate hunts, towns' needs, holds and hand-overs ----
    case 16: {
        const CMerchant* m = MerchantOf(*Reg(1));
        int32_t found = -1, strongest = -1;
        if (m) {
            const int32_t reference = g_FleetManager.GetReferenceStrength();
            events::ForEachShipOf(*m, [&](uint16_t i, const CShip& ship) {
                if (found < 0 && ship.weaponStrength > reference) found = i;
                const CShip* best = strongest >= 0 ? &g_FleetManager.ships[strongest] : nullptr;
                if (!best || ship.weaponStrength > best->weaponStrength ||
                    (ship.weaponStrength == best->weaponStrength && ship.capacity > best->capacity))
                    strongest = i;
            });
        }
        *Reg(2) = found >= 0 ? found : strongest;
        return true;
    }
    case 44: {
        const int32_t mi = *Reg(1);
        const uint32_t target = static_cast<uint32_t>(*Reg(2));
        *Reg(3) = g_MessageQueue.CheckPirateHunt(mi >= 0 ? static_cast<uint32_t>(mi) : UINT32_MAX, target);
        return true;
    }
    case 47: {
        static constexpr uint8_t kAmounts[20] = {25, 10, 10, 75, 100, 30,  0,  20, 20, 10,
                                                 40, 25, 30, 20, 10,  100, 10, 10, 20, 40};
        const CTown* t = TownOf(*Reg(1));
        const uint32_t good = t ? t->FindScarcestGood() : 31;
        *Reg(2) = static_cast<int32_t>(good);
        *Reg(3) = good < 20 ? kAmounts[good] : 0;
        return true;
    }
    case 82: {
        const CTown* t = TownOf(*Reg(1));
        const int32_t good = *Reg(2);
        int64_t weekly = 0;
        if (t && good >= 0 && good < kGoodCount) {
            int64_t daily = int64_t{t->consumedToday[good]} + t->goods.demand[good];
            events::ForEachKontorIn(t->kontorChainHead,
                                    [&](const CKontor& k) { daily += k.goods.demand[good]; });
            weekly = daily * 7 / GetSaleUnit(static_cast<uint32_t>(good));
        }
        *Reg(3) = static_cast<int32_t>(std::clamp<int64_t>(weekly, INT32_MIN, INT32_MAX));
        return true;
    }
    case 230: {
        CTown* t = TownOf(*Reg(1));
        const int16_t v = static_cast<int16_t>(*Reg(2));
        if (t)
            for (int16_t& s : t->satisfaction)
                s = v;
        return true;
    }
    case 51:
    case 84: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t townIndex = op == 84 ? *Reg(2) : -1;
        int32_t found = -1;
        if (m)
            events::ForEachShipOf(*m, [&](uint16_t i, const CShip& ship) {
                if (found >= 0) return;
                if (op == 84 && (ship.currentTown != townIndex || ship.routeFlags != 0 || ship.state >= 4))
                    return;
                if (ship.CanLeadConvoy()) found = i;
            });
        *Reg(op == 84 ? 3 : 2) = found;
        return true;
    }
    case 58: {
        const int32_t s = *Reg(1);
        const bool hold = *Reg(2) != 0;
        if (s >= 0 && s < g_FleetManager.GetShipCount()) {
            if (hold)
                g_FleetManager.HoldShip(static_cast<uint16_t>(s));
            else
                g_FleetManager.ReleaseHeldShip(static_cast<uint16_t>(s));
        }
        return true;
    }
    case 91: {
        const int32_t s = *Reg(1);
        const CShip* ship = s >= 0 && s < 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr;
        int32_t nearest = -1;
        if (ship && g_SeaNavigation && g_SeaNavigation->loaded) {
            const uint8_t t = g_SeaNavigation->FindNearestTownByRoute({ship->MapX(), ship->MapY()});
            if (t < w.townCount) nearest = t;
        }
        *Reg(2) = nearest;
        return true;
    }
    case 95: {
        uint8_t newOwner = 0;
        if (!Byte(m_at + 6, newOwner)) return false;
        const int32_t m = *Reg(1), t = *Reg(3), type = *Reg(4);
        const int32_t price = *Reg(2), payout = *Reg(6);
        int32_t left = *Reg(5);
        if (m_broken) return false;
        if (left <= 0 || m < 0 || t < 0) return true;
        const CKontor* k = w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), true);
        if (!k) return true;
        CTown& tt = w.towns[static_cast<uint32_t>(t)];
        // The entries first: a hand-over relinks the chain being walked.
        std::vector<uint32_t> entries;
        for (uint16_t head : {k->firstBusiness, k->firstHouse}) {
            uint32_t steps = 0;
            for (uint32_t i = head; i < tt.buildingCount && steps++ < tt.buildingCount;
                 i = tt.buildings[i].next)
                if (tt.buildings[i].type == type && left > 0) {
                    entries.push_back(i);
                    --left;
                }
        }
        for (uint32_t e : entries)
            tt.HandOverBuilding(e, newOwner, price, payout);
        return true;
    }
    case 228:
        if (SessionLocalPlayerId() == 0) RunTownRoleStep();
        return true;
    default:
        return std::nullopt;
    }
}

} // namespace mission_detail
