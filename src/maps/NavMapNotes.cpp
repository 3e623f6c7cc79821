// Sailing notes: the ships a sending could not send, or must first ask about, shown one note at
// a time in the text parchment; the answer posts the same commands the sending would have.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/RynFont.h"
#include "fleet/SeaNavigation.h"
#include "buildings/ExpeditionParchment.h"
#include "commands/handlers/RouteCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "gamescreen/DialogParchment.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "world/NameLists.h"

using namespace navmap;

namespace {

const char* const kTypeWords[4] = {"snaikka", "crayer", "cog", "hulk"};
const char* const kTypeArticles[4] = {"The snaikka", "The crayer", "The cog", "The hulk"};
// Indexed by the note codes 0 to 5, as is kListLines below. These are whole sentences for a note
// on one ship, while the list lines continue a line that starts with the ship's name. A new code
// needs its entry in both, at the same index.
const char* const kReasons[6] = {
    "The ship cannot sail because there are not enough crew members.",
    "The ship cannot sail because it is overloaded.",
    "Because of the bad condition of the ship, the captain refuses to set sail.",
    "The crew is mutinous and refuses to sail. Provide more shore leave in order to keep morale high.",
    "The ship is in the shipyard for repair.",
    "The ship is being extended at the shipyard."};
const char* const kRiverReason = "\\f1_Only snaikkas and crayers can sail on rivers.";
const char* const kFrozenReason = "The harbour is frozen solid, the ship cannot leave.";
const char* const kListLines[6] = {"does not have enough crew.",     "is overloaded.",
                                   "is in too bad a condition.",     "has a mutinous crew.",
                                   "is in the shipyard for repair.", "is being extended at the shipyard."};
const char* const kRepairNotice =
    "Repairs on the ship will be discontinued on sailing.\n(costs will be retained)";
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Codes without a text of their own, such as 6 or 9, give an empty string; their notes take their
// wording from the note type in BuildNoteText.
std::string Reason(uint16_t code) {
    if (code < 6) return kReasons[code];
    if (code == 8) return kRiverReason;
    if (code == 12) return kFrozenReason;
    return std::string();
}

std::string ListLine(uint16_t code) {
    if (code < 6) return kListLines[code];
    if (code == 7) return "is an outrigger.";
    if (code == 8) return "can not sail into river towns.";
    if (code == 12) return "is in a frozen harbour.";
    return std::string();
}

// A typed name made safe for the text block's markup.
std::string ShipName(uint16_t index) {
    const CShip* s = g_FleetManager.GetShip(index);
    if (!s) return std::string();
    // One byte longer than the name and filled with zeros, so the copy is terminated even when the
    // name uses its whole field.
    char name[SHIP_NAME_SIZE + 1] = {};
    std::memcpy(name, s->name, SHIP_NAME_SIZE);
    SanitiseName(name, sizeof name);
    return name;
}

// The mask keeps the index within the four words; a missing ship is called by the first.
const char* TypeWord(uint16_t index) {
    const CShip* s = g_FleetManager.GetShip(index);
    return kTypeWords[s ? (s->type & 3) : 0];
}

const char* TownName(uint32_t town) {
    const char* n = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return n ? n : "";
}

int32_t LineWidth(const std::string& line) {
    CRynFont* f = GetFont(1);
    const int32_t w = f ? f->GetTextWidth(line) : 0;
    // Without the font's glyphs a line is measured at an average glyph width.
    return w > 0 ? w : static_cast<int32_t>(line.size()) * 7;
}

// The pattern must hold exactly one %s and no other conversion. Results longer than 511 characters
// are cut.
std::string Format(const char* pattern, const std::string& a) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, a.c_str());
    return buffer;
}

} // namespace

// The key decides which refusals share a note. With 50 ships, a convoy led by ship 12 uses key 12,
// single ships with code 0, 5, 8 or 12 share key 50, and ship 7 with code 4 gets its own key 58.
// Keys below the ship count therefore mean a convoy, which TypeNewNotes relies on when it later
// sets the type.
void CNavMap::AddSailNote(uint16_t ship, uint16_t code, bool isConvoy) {
    const uint32_t shipCount = g_FleetManager.GetShipCount();
    uint32_t key;
    if (isConvoy) {
        const CShip* s = Ship(ship);
        const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
        key = c ? c->leader : ship;
    } else if (code == 0 || code == 5 || code == 8 || code == 12) {
        key = shipCount;
    } else {
        key = shipCount + 1 + ship;
    }
    for (SailNote& n : m_notes) {
        if (n.key != static_cast<uint16_t>(key)) continue;
        // A convoy note takes each report as a new entry. The shared note lists a ship once and
        // keeps its latest code. A single ship's own note is left as it was, so its first code
        // stands.
        if (isConvoy) {
            n.ships.push_back(ship);
            n.codes.push_back(code);
        } else if (key == shipCount) {
            auto at = std::find(n.ships.begin(), n.ships.end(), ship);
            if (at != n.ships.end())
                n.codes[static_cast<size_t>(at - n.ships.begin())] = code;
            else {
                n.ships.push_back(ship);
                n.codes.push_back(code);
            }
        }
        return;
    }
    SailNote n;
    n.key = static_cast<uint16_t>(key);
    n.ships.push_back(ship);
    n.codes.push_back(code);
    m_notes.push_back(std::move(n));
}

// Turns the codes gathered by AddSailNote into the type that selects text, buttons and the effect
// of the answer. Starting at first leaves earlier notes with the type they have.
void CNavMap::TypeNewNotes(size_t first) {
    const uint32_t shipCount = g_FleetManager.GetShipCount();
    for (size_t i = first; i < m_notes.size(); ++i) {
        SailNote& n = m_notes[i];
        if (n.ships.empty()) continue;
        const uint16_t firstCode = n.codes[0];
        if (n.key < shipCount) {
            // The size of the list serves as "leader not among the ships".
            size_t leaderAt = n.ships.size();
            for (size_t k = 0; k < n.ships.size(); ++k) {
                const CShip* s = Ship(n.ships[k]);
                const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
                if (c && c->leader == n.ships[k]) {
                    leaderAt = k;
                    break;
                }
            }
            if (firstCode == 10)
                n.type = 10;
            else if (firstCode == 12)
                n.type = 12;
            else if (leaderAt < n.ships.size())
                n.type = n.codes[leaderAt] == 6 ? 6 : 3;
            else
                n.type = firstCode == 6 ? 6 : 2;
        } else {
            // These codes have their own text in BuildNoteText, under the same number. The rest
            // share type 1, which looks up the reason by code.
            n.type =
                (firstCode == 4 || firstCode == 7 || firstCode == 9 || firstCode == 10 || firstCode == 12)
                    ? firstCode
                    : 1;
        }
    }
}

// Takes the destination from the last click, unlike AddSailNote, which leaves it unset. A
// parchment already showing is not replaced; the note then waits its turn in the list.
void CNavMap::AddRiverNote(uint16_t ship) {
    auto at = std::find_if(m_notes.begin(), m_notes.end(),
                           [ship](const SailNote& n) { return n.key == ship && n.type == 8; });
    if (at != m_notes.end()) {
        // The note grows: every ship of the same key is listed.
        at->ships.push_back(ship);
        at->codes.push_back(8);
    } else {
        SailNote n;
        n.key = ship;
        n.type = 8;
        n.ships.push_back(ship);
        n.codes.push_back(8);
        n.destX = m_clickPoint.x;
        n.destY = m_clickPoint.y;
        m_notes.push_back(std::move(n));
    }
    if (!(g_pDialogParchment && g_pDialogParchment->IsShowing())) ShowNextNote();
}

// Resets all three outputs first, so a type sets only what differs. The first caption is the
// confirming one, since AnswerNote takes kParchmentFirstButton as yes. An empty result means there
// is nothing to say, for instance when the convoy of a type 6 note no longer exists.
std::string CNavMap::BuildNoteText(const SailNote& note, std::vector<std::string>& buttons, float& ratio,
                                   uint16_t& width) const {
    buttons.clear();
    ratio = 0.4f;
    width = 0;
    if (note.ships.empty()) return std::string();
    const uint16_t first = note.ships[0];
    const bool several = note.ships.size() > 1;
    auto listText = [&](bool withLeader) {
        std::string text = "\\f0\n\n";
        text += "Following ships cannot sail:";
        text += "\n\n\\f1";
        int32_t widest = 0;
        for (size_t k = 0; k < note.ships.size(); ++k) {
            std::string line;
            const CShip* s = Ship(note.ships[k]);
            const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
            if (withLeader && c && c->leader == note.ships[k]) line += "Convoy leader ";
            line += TypeWord(note.ships[k]);
            line += " \"" + ShipName(note.ships[k]) + "\" " + ListLine(note.codes[k]);
            widest = std::max(widest, LineWidth(line));
            text += line + "\n";
        }
        // The widest line plus 50 pixels of margin, so 300 gives 350; the cap keeps the value
        // within 16 bits.
        width = static_cast<uint16_t>(std::min(widest + 50, 0xFFFF));
        return text;
    };
    switch (note.type) {
    case 0:
        buttons = {"Yes", "No"};
        ratio = 0.5f;
        if (several) return "\nShould the ships leave the convoy?";
        return "\n" + Format("Should the ship %s leave the convoy?", ShipName(first));
    case 1:
        if (several) return listText(false);
        return std::string("\\f0\n") + TypeWord(first) + " " + ShipName(first) + "\n\n\\f1" +
               Reason(note.codes[0]);
    case 2: {
        buttons = {"Sail", "Cancel"};
        if (several) return listText(true) + "\nShould the convoy still set sail?";
        return std::string("\\f0\n") + TypeWord(first) + " " + ShipName(first) + "\n\n\\f1" +
               Reason(note.codes[0]) + "\n\nShould the convoy still set sail?";
    }
    case 3: {
        size_t at = 0;
        for (size_t k = 0; k < note.ships.size(); ++k) {
            const CShip* s = Ship(note.ships[k]);
            const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
            // Without a leader in the list, the first ship stands in for it.
            if (c && c->leader == note.ships[k]) at = k;
        }
        const uint16_t leader = note.ships[at], code = note.codes[at];
        std::string text =
            std::string("\\f0\nConvoy leader ") + TypeWord(leader) + " " + ShipName(leader) + "\n\n\\f1";
        text += code == 0 ? "The ship no longer fulfils the requirements of a convoy leader." : Reason(code);
        // Only a leader under repair leaves the player a choice. AnswerNote tests the same code 4,
        // so the buttons here and the handling there must stay in step.
        if (code == 4) {
            text += std::string("\n\n\\f1") + kRepairNotice;
            buttons = {"Sail", "Cancel"};
        }
        return text;
    }
    case 4:
        buttons = {"Sail", "Repair"};
        return std::string("\\f0\n") + TypeWord(first) + " " + ShipName(first) + "\n\n\\f1" + kRepairNotice;
    case 6: {
        // Looks the convoy up through the key, which is its leader's index, and not through the
        // first ship listed.
        const CShip* s = Ship(note.key);
        const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
        if (!c) return std::string();
        char text[512];
        if (c->state == SHIP_AT_SEA) {
            std::snprintf(text, sizeof text, "\\f1_\n\nThe convoy is on the way to %s.", TownName(c->toTown));
        } else {
            // stateCounter is the number of ticks still to wait, so adding it to the current tick
            // gives the day of departure.
            const GameDate d = GetDateFromTick(g_World.tick + c->stateCounter);
            std::snprintf(text, sizeof text,
                          "\\f1_\n\nThe convoy %s will set sail on %i. %s %i for destination %s.",
                          ShipName(c->leader).c_str(), d.day, kMonths[(d.month + 11) % 12], d.year,
                          TownName(c->toTown));
        }
        return text;
    }
    case 7: {
        buttons = {"Sail", "Cancel"};
        const CShip* s = Ship(first);
        char text[256];
        std::snprintf(text, sizeof text, "\\f1_\n\n%s %s is an outrigger. Should it still sail?",
                      kTypeArticles[s ? (s->type & 3) : 0], ShipName(first).c_str());
        return text;
    }
    case 8: {
        const CShip* s = Ship(first);
        char text[256];
        if (s && Convoy(s->convoy))
            std::snprintf(text, sizeof text, "\\f0_\n\nconvoy %s\n\n%s", ShipName(first).c_str(),
                          kRiverReason);
        else
            std::snprintf(text, sizeof text, "\\f0_\n\n%s\n\n%s", TypeWord(first), kRiverReason);
        return text;
    }
    case 9:
        return Format("\\f1_\n\nThe ship %s cannot sail because it is taking part in a blockade.",
                      ShipName(first));
    case 10: {
        const CShip* s = Ship(first);
        return Format(
            "\\f0_\nNo ships can set sail from %s, as the Hanseatic League are blockading the port.",
            TownName(s ? s->currentTown : 255));
    }
    case 11:
        return "\\f0_\nThe ship is not permitted to leave the Hanseatic fleet.";
    case 12: {
        const CShip* s = Ship(first);
        return Format("\\f0_\nNo ships can leave the port of %s, as it is frozen solid.",
                      TownName(s ? s->currentTown : 255));
    }
    default:
        return std::string();
    }
}

// Shows the front note but leaves it in the list; AnswerNote reads it there and removes it. With
// no notes or no parchment nothing happens.
void CNavMap::ShowNextNote() {
    if (m_notes.empty() || !g_pDialogParchment) return;
    std::vector<std::string> buttons;
    float ratio = 0.4f;
    uint16_t width = 0;
    const std::string text = BuildNoteText(m_notes.front(), buttons, ratio, width);
    // These pointers refer to the strings in buttons, as request.text does to text, so both must
    // stay unchanged until ShowText has returned.
    std::vector<const char*> captions;
    for (const std::string& b : buttons)
        captions.push_back(b.c_str());
    ParchmentTextRequest request;
    request.text = text.c_str();
    request.buttonCount = static_cast<uint16_t>(captions.size());
    request.captions = captions.empty() ? nullptr : captions.data();
    request.ratio = ratio;
    request.fixedWidth = width;
    request.callback = &CNavMap::OnNoteAnswered;
    // Must not be 0, as OnNoteAnswered ignores a call with context 0.
    request.userData = 1;
    g_pDialogParchment->ShowText(request);
}

// A static function without an object, so it reaches the map through g_pNavMap, which may be gone
// by the time the answer comes.
void CNavMap::OnNoteAnswered(uint32_t context) {
    if (!context || !g_pNavMap || !g_pDialogParchment) return;
    g_pNavMap->AnswerNote(g_pDialogParchment->GetResult());
}

// Needs at least one note, which AnswerNote has checked. The ship list is copied because the erase
// destroys the front note, and the erase comes first so that a note added by CheckShipsCanSail
// lands in front of those still waiting.
void CNavMap::FinishNote(int32_t result, uint8_t town) {
    const std::vector<uint16_t> ships = m_notes.front().ships;
    m_notes.erase(m_notes.begin());
    if (result == kParchmentFirstButton)
        CheckShipsCanSail(static_cast<uint16_t>(ships.size()), ships.data(), town);
    if (!m_notes.empty()) ShowNextNote();
}

// Carries out the answer to the front note, then removes it and shows the next. Types that ask
// nothing fall through to next at the end.
void CNavMap::AnswerNote(int32_t result) {
    if (m_notes.empty()) return;
    // A copy, because AddRiverNote may enlarge m_notes and next erases from it, either of which
    // would invalidate a reference.
    const SailNote note = m_notes.front();
    const bool yes = result == kParchmentFirstButton;
    auto next = [this] {
        m_notes.erase(m_notes.begin());
        if (!m_notes.empty()) ShowNextNote();
    };
    // When starting routes the note's type does not matter: yes starts the route of the convoy's
    // leader, or of the ship itself if it has no convoy.
    if (m_routeStart) {
        if (yes && !note.ships.empty()) {
            const CShip* s = Ship(note.ships[0]);
            const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
            const uint16_t leader = c ? c->leader : note.ships[0];
            // Orders go out for the player's own ships only.
            if (IsOwn(Ship(leader))) g_Session.SendCommand(MakeRouteStartStopCommand(leader, true));
        }
        next();
        return;
    }
    RoutePoint dest{note.destX, note.destY};
    // A destination of -1, -1 means that the ship follows its waypoints, so no town is looked up
    // and sail sends the waypoint command.
    const bool waypoints = note.destX == -1 && note.destY == -1;
    uint8_t town = 255;
    if (!waypoints) {
        // The lookup is also given dest to write to, so the commands below use the position it
        // leaves there.
        const uint8_t t = FindTownAtPosition(dest, &dest);
        town = t < TownCount() ? t : 255;
    }
    auto sail = [&](uint16_t ship) {
        if (!IsOwn(Ship(ship))) return;
        if (waypoints)
            g_Session.SendCommand(MakeShipWaypointCommand(ship, -1));
        else
            g_Session.SendCommand(MakeSailShipCommand(ship, town < 40 ? town : 255, dest.x, dest.y));
    };
    switch (note.type) {
    case 0:
        if (yes)
            for (uint16_t s : note.ships)
                sail(s);
        FinishNote(result, 255);
        return;
    case 2:
    case 3: {
        // Type 2 always offers a choice. Type 3 does so only if the leader's code is 4; otherwise
        // the note merely informed, and the break leads on to the next one.
        bool leaderRepair = note.type == 2;
        if (note.type == 3)
            for (size_t k = 0; k < note.ships.size(); ++k)
                if (note.ships[k] == note.key && note.codes[k] == 4) leaderRepair = true;
        if (!leaderRepair) break;
        if (yes) {
            // The same expedition exit as the sending's, so an answer never sails elsewhere.
            if (!waypoints && 68 < dest.x && dest.x < 118 && 1483 < dest.y && dest.y < 1736) {
                const CShip* s = Ship(note.key);
                if (s && g_pExpeditionParchment) {
                    g_pExpeditionParchment->SetConvoy(s->convoy);
                    g_pExpeditionParchment->Open();
                }
            } else {
                // One command to the leader stands for the whole convoy, as the key of such a note
                // is the leader's index.
                sail(note.key);
            }
        }
        next();
        return;
    }
    case 4:
        if (yes)
            for (uint16_t s : note.ships) {
                if (waypoints) {
                    sail(s);
                    continue;
                }
                // The reachability test works in window coordinates, hence the conversion. It uses
                // the largest type in the convoy, so one big ship is enough to turn a river trip
                // into a river note.
                const POINT w = ToWindow(dest.x, dest.y);
                if (IsReachableForType(w.x, w.y, LargestConvoyType(s)))
                    sail(s);
                else
                    AddRiverNote(s);
            }
        FinishNote(result, 255);
        return;
    case 7:
        if (yes)
            for (uint16_t s : note.ships)
                sail(s);
        // Passing the destination lets the check skip ships already lying in that town.
        FinishNote(result, yes ? town : 255);
        return;
    default:
        break;
    }
    next();
}

// Returns true if no ship is held back. Otherwise the failing ships go into a single note of type
// 1. Ships that are not the player's own or already lie in the given town are passed over.
bool CNavMap::CheckShipsCanSail(uint16_t count, const uint16_t* ships, uint8_t town) {
    SailNote note;
    note.type = 1;
    note.key = g_FleetManager.GetShipCount();
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(ships[i]);
        if (!IsOwn(s) || s->currentTown == town) continue;
        const bool inTown = s->currentTown < TownCount();
        int32_t code = -1;
        // RecalcLoad is called on a copy, so checking leaves the real ship untouched.
        CShip copy = *s;
        // The first matching test gives the code, so a ship short of crew and also overloaded
        // reports only the crew. Each test asks for inTown, which means a ship at sea is never
        // held back.
        if (inTown && s->crew < g_ShipMinCrew[s->type & 3])
            code = 0;
        else if (inTown && copy.RecalcLoad() < 0)
            code = 1;
        else if (inTown && s->maxCondition > 0 && int64_t(s->condition) * 100 / s->maxCondition < 20 &&
                 g_FleetManager.GetPerson(s->captain))
            code = 2;
        else if (inTown && s->morale < kWholeMorale)
            code = 3;
        else if (inTown && s->state == SHIP_REPAIR)
            code = 5;
        if (code < 0) continue;
        note.ships.push_back(ships[i]);
        note.codes.push_back(static_cast<uint16_t>(code));
    }
    if (note.ships.empty()) return true;
    // Goes in front so that it is read before the notes already waiting. It is shown from here
    // only if it is the sole note; otherwise it comes up with the next ShowNextNote.
    m_notes.insert(m_notes.begin(), std::move(note));
    if (m_notes.size() == 1) ShowNextNote();
    return false;
}
