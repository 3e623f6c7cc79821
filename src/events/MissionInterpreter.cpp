// The mission scripts: compiled instructions read from the mission files and run against the
// world. A script is outside data, so every register, jump, text and count it names is checked;
// a script that breaks a bound ends its mission cleanly.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/MissionRun.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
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

using mission_detail::MissionRun;

namespace {

// These five codes are handled in Run itself, because each one either sets a new due tick or ends
// the mission. Every other code goes to Operation.
constexpr uint8_t kOpWaitUntil = 0;
constexpr uint8_t kOpEnd = 252;
constexpr uint8_t kOpWaitFor = 253;
constexpr uint8_t kOpRestart = 254;
constexpr uint8_t kOpStop = 255;
// A run that executes this many instructions without reaching a wait is a broken script.
constexpr uint32_t kRunLimit = 100000;
// Expand tests this bound before each character or code and trims once more at the end.
// PostMissionLetter applies it again to title, body and answers together.
constexpr size_t kLetterTextMax = 4096;
constexpr uint8_t kLetterInterruption = 18;

// Expand reduces goods numbers modulo a literal 24, so the table and those expressions must change
// together. The month and ship type tables depend on 12 and 4 in the same way.
const char* const kGoodNames[24] = {"grain",      "meat",    "fish",  "beer",  "salt",      "honey",
                                    "spices",     "wine",    "cloth", "skins", "whale oil", "timber",
                                    "iron goods", "leather", "wool",  "pitch", "pig iron",  "hemp",
                                    "pottery",    "bricks",  "sword", "bow",   "crossbow",  "carbine"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kShipTypes[4] = {"snaikka", "crayer", "cog", "hulk"};
// Both title tables are indexed 8 * male + career stage: entries 0 to 7 are for women, 8 to 15 for
// men. A man at stage 6 takes entry 14, "Lord Mayor". This table serves %R and the next %r; they
// differ only in the women's entries 6 and 7.
const char* const kTitlesR[16] = {"shopkeeper", "trader",    "merchant",      "travelling merchant",
                                  "Councillor", "Korvadine", "Lady Mayoress", "Alderman",
                                  "shopkeeper", "trader",    "merchant",      "travelling merchant",
                                  "Councillor", "Korvadine", "Lord Mayor",    "Alderman"};
const char* const kTitlesr[16] = {"shopkeeper", "trader",    "merchant",      "travelling merchant",
                                  "Councillor", "Korvadine", "Lord Mayoress", "Lady Mistress",
                                  "shopkeeper", "trader",    "merchant",      "travelling merchant",
                                  "Councillor", "Korvadine", "Lord Mayor",    "Alderman"};
// The row is the digit of the codes %0 to %7, the column is the merchant's male bit. Thus %4 gives
// "Honourable Mrs. " for a woman and "Honourable Mr. " for a man.
const char* const kSalutations[8][2] = {{"Dear ", "Dear "},
                                        {"Honourable ", "Honourable "},
                                        {"Honoured ", "Honoured "},
                                        {"Cowardly ", "Cowardly "},
                                        {"Honourable Mrs. ", "Honourable Mr. "},
                                        {"Venerable Mrs. ", "Venerable Mr. "},
                                        {"the right woman ", "the right man "},
                                        {"dear Madam ", "dear Sir "}};

// One run of a mission's script: the checked view of its bytes, registers and counter.

} // namespace

namespace mission_detail {

// The mission ends: its script is given back to the catalogue and its registers are freed.
uint32_t MissionRun::End() {
    ScheduledEvent* e = Event();
    // The handle counts from 1, so handle 3 is entry 2, and 0 stands for no script.
    const uint32_t handle = e->U32(MISSION_TEXT_REF);
    if (handle > 0 && handle <= g_MissionCatalogue.entries.size()) {
        MissionEntry& entry = g_MissionCatalogue.entries[handle - 1];
        // Several missions can share one entry, so the text goes only with its last user. The test
        // for a positive count keeps it from wrapping below zero. Since the bytes may be gone
        // afterwards, Run returns at once after End.
        if (entry.uses > 0 && --entry.uses == 0) {
            entry.text.clear();
            entry.text.shrink_to_fit();
            entry.loaded = false;
        }
    }
    m_queue.SetMissionWords(m_slot, nullptr, 0);
    // The event is looked up again after the call into the queue instead of reusing the earlier
    // pointer.
    e = Event();
    e->SetU32(MISSION_TEXT_REF, 0);
    return 0;
}

// Resumes at the instruction counter stored in the event and goes on until a wait or the end.
// Returns 1 when the event has been given a new due tick, 0 when the mission is over. The counter
// is written back after each instruction, so nothing in this object has to outlive the call.
uint32_t MissionRun::Run() {
    m_count = InstructionCount();
    for (uint32_t steps = 0; steps < kRunLimit; ++steps) {
        const uint32_t pc = Event()->U16(MISSION_NEXT_COMMAND);
        uint8_t op = 0;
        // A table of 4-byte offsets starts at byte 4 of the script, so the offset of instruction 3
        // stands at byte 16. That offset becomes m_at, the place of the opcode, from which the
        // operands are counted.
        if (pc >= m_count || !U32(4 + 4 * pc, m_at) || !Byte(m_at, op)) return End();
        const uint32_t now = g_World.tick;
        switch (op) {
        case kOpWaitUntil: {
            // Reg is dereferenced before m_broken is tested, here and in the other cases, so it
            // has to return a readable address even for a bad register.
            const uint32_t when = static_cast<uint32_t>(*Reg(1));
            // A tick less than 256 ahead ends the mission. With now at 1000, a target of 1255
            // gives 999 and ends it, while 1256 gives 1000 and is accepted.
            if (m_broken || when - 256u < now) return End();
            Event()->due = when;
            Event()->SetU16(MISSION_NEXT_COMMAND, static_cast<uint16_t>(pc + 1));
            return 1;
        }
        case kOpWaitFor: {
            // Unlike the wait above, the time is relative to now, and the script resumes at the
            // jump target in operand 2 instead of the next instruction.
            const uint32_t delay = static_cast<uint32_t>(*Reg(1));
            uint16_t target = 0;
            if (m_broken || !Target(2, target)) return End();
            Event()->due = now + delay;
            Event()->SetU16(MISSION_NEXT_COMMAND, target);
            return 1;
        }
        case kOpRestart: {
            // A day counts 256 ticks, so 3 days make the event due 768 ticks from now. Only the
            // counter goes back to 0; the registers keep their values for the next pass.
            const uint32_t days = static_cast<uint32_t>(*Reg(1));
            if (m_broken) return End();
            Event()->due = now + days * 256;
            Event()->SetU16(MISSION_NEXT_COMMAND, 0);
            return 1;
        }
        case kOpStop:
        case kOpEnd:
            return End();
        default:
            break;
        }
        // An operation that jumps has set the counter itself, and stepping it here would overwrite
        // the target.
        bool jumped = false;
        if (!Operation(op, jumped) || m_broken) return End();
        if (!jumped) Event()->SetU16(MISSION_NEXT_COMMAND, static_cast<uint16_t>(pc + 1));
    }
    return End();
}

// Expands the letter body from at up to its zero byte. When that byte ends the loop, at stands
// just past it, where the caller reads the answers. Most codes add text, but %+ and %- write to
// the mission header instead.
std::string MissionRun::Expand(uint32_t& at, uint8_t header[16]) {
    std::string out;
    auto next = [&](uint8_t& b) { return Byte(at++, b); };
    // A bad index marks the run as broken and yields 0, so the expansion can carry on harmlessly;
    // PostMissionLetter then drops the letter before anything is posted.
    auto regAt = [&](uint8_t index) -> int32_t {
        uint32_t* words = m_queue.GetMissionWords(m_slot);
        if (!words || index >= Event()->U16(MISSION_WORD_COUNT)) {
            m_broken = true;
            return 0;
        }
        return static_cast<int32_t>(words[index]);
    };
    uint8_t c = 0;
    while (next(c) && c != 0 && out.size() < kLetterTextMax) {
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        uint8_t e = 0, r = 0;
        if (!next(e)) break;
        // Reads the operand byte even if no merchant results, so the following text stays aligned.
        // A negative register gives null, and the code then adds nothing.
        auto merchantOf = [&]() -> const CMerchant* {
            if (!next(r)) return nullptr;
            const int32_t v = regAt(r);
            return v >= 0 ? MerchantAt(static_cast<uint32_t>(v)) : nullptr;
        };
        auto value = [&]() -> int32_t { return next(r) ? regAt(r) : 0; };
        char buffer[64];
        switch (e) {
        case '%':
            out += '%';
            break;
        case '+':
            header[13] = static_cast<uint8_t>(value());
            break;
        // These two operands are literal bytes from the script, not register indexes.
        case '-': {
            uint8_t x = 0, y = 0;
            next(x), next(y);
            header[14] = x, header[15] = y;
            break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            const CMerchant* m = merchantOf();
            if (m) out += kSalutations[e - '0'][m->male & 1];
            break;
        }
        case 'A':
        case 'a':
        case 'z':
            // The article is the same for men and women, but merchantOf must still be called to
            // consume the operand byte.
            if (merchantOf()) out += e == 'A' ? "The" : "the";
            break;
        case 'G':
        case 'g': {
            const CMerchant* m = merchantOf();
            if (m) out += (m->male & 1) ? (e == 'G' ? "He" : "he") : (e == 'G' ? "She" : "she");
            break;
        }
        case 'B':
            std::snprintf(buffer, sizeof buffer, "%i", value());
            out += buffer;
            break;
        case 'c':
            std::snprintf(buffer, sizeof buffer, "%i\\C", value());
            out += buffer;
            break;
        case 'D': {
            const GameDate d = GetDateFromTick(static_cast<uint32_t>(value()));
            // Months of a date count from 1: month 1 gives (1 + 11) % 12 = 0, January, and month
            // 12 gives 11, December. %M below takes a register that counts from 0.
            std::snprintf(buffer, sizeof buffer, "%u. %s %u", d.day, kMonths[(d.month + 11) % 12], d.year);
            out += buffer;
            break;
        }
        case 'E': {
            uint8_t x = 0;
            next(x);
            out += x ? "\\L" : "\\B";
            break;
        }
        case 'e':
            out += GetSaleUnit(static_cast<uint32_t>(value())) == kBarrelUnits ? "\\B" : "\\L";
            break;
        case 'w': {
            const int32_t g = value();
            out += GetSaleUnit(static_cast<uint32_t>(g)) == kBarrelUnits ? "\\B " : "\\L ";
            // Adding 24 between the two remainders keeps negative values inside the table: -1
            // becomes 23, "carbine", and 25 becomes 1, "meat".
            out += kGoodNames[((g % 24) + 24) % 24];
            break;
        }
        case 'W':
            out += kGoodNames[((value() % 24) + 24) % 24];
            break;
        case 'F': {
            uint8_t first = 0, family = 0;
            g_World.GetAldermanNameIndices(first, family);
            out += std::string(g_NameLists.GetFirstName(first)) + " " + g_NameLists.GetFamilyName(family);
            break;
        }
        case 'K':
        case 't': {
            const int32_t v = value();
            if (g_World.townCount) {
                const uint32_t town = static_cast<uint32_t>(
                    ((v % int32_t(g_World.townCount)) + int32_t(g_World.townCount)) % int32_t(g_World.townCount));
                // %K names the town's guild, from the second block of the town-name list.
                const char* guild = e == 'K' && town < NAME_TOWN_SLOTS ? g_NameLists.townSecondTextOf[town] : nullptr;
                // A town without a guild text falls back to its own name.
                out += guild && *guild ? guild : TownName(town);
            }
            break;
        }
        case 'M':
            out += kMonths[((value() % 12) + 12) % 12];
            break;
        case 'N':
        case 'P':
            out += g_NameLists.GetFamilyName(static_cast<uint8_t>(value()));
            break;
        case 'V':
            out += g_NameLists.GetFirstName(static_cast<uint8_t>(value()));
            break;
        case 'Q':
            out += g_NameLists.GetShipName(static_cast<uint16_t>(value()));
            break;
        case 'n':
            if (const CMerchant* m = merchantOf()) out += g_NameLists.GetFirstName(m->firstName);
            break;
        case 'v':
            if (const CMerchant* m = merchantOf()) out += g_NameLists.GetFamilyName(m->familyName);
            break;
        case 'R':
        case 'r': {
            const CMerchant* m = merchantOf();
            if (m) {
                // The title follows the career stage in the merchant's home town, capped at 7 to
                // stay in his half of the table. A home town out of range counts as stage 0.
                const uint8_t stage =
                    m->homeTown < MERCHANT_TOWNS ? std::min<uint8_t>(m->careerStage[m->homeTown], 7) : 0;
                out += (e == 'R' ? kTitlesR : kTitlesr)[8 * (m->male & 1) + stage];
            }
            break;
        }
        case 'S':
            out += kShipTypes[((value() % 4) + 4) % 4];
            break;
        case 's': {
            const int32_t s = value();
            if (const CShip* ship = s >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(s)) : nullptr)
                out += ship->name;
            break;
        }
        case 'k': {
            // Draws a number as marks for fives and ones: 13 gives two of the first mark and three
            // of the second. The clamp limits the output to 40 marks and keeps negative values
            // from drawing any.
            const int32_t v = std::clamp(value(), 0, 200);
            for (int32_t i = 0; i < v / 5; ++i)
                out += "\\t20014_";
            for (int32_t i = 0; i < v % 5; ++i)
                out += "\\t20015_";
            break;
        }
        default:
            break;
        }
    }
    // The last code may have carried the text past the bound, since the loop tests only before
    // reading it.
    if (out.size() > kLetterTextMax) out.resize(kLetterTextMax);
    return out;
}

// Builds one letter from the operands at m_at and posts it to one target or, as separate copies,
// to several merchants. At the text offset lie the title, the body and then the answers, each
// ended by a zero byte. Any failed read sets m_broken and nothing is posted.
void MissionRun::PostMissionLetter() {
    uint8_t kind = 0, answers = 0, notify = 0, answerReg = 0, recipientReg = 0;
    uint32_t offset = 0;
    if (!Byte(m_at + 1, kind) || !Byte(m_at + 3, answerReg) || !Byte(m_at + 5, recipientReg) ||
        !Byte(m_at + 6, answers) || !Byte(m_at + 7, notify) || !U32(m_at + 8, offset)) {
        m_broken = true;
        return;
    }
    // Operands 2, 4 and 5 are used for their registers' contents. Bytes 3 and 5 were also read raw
    // above, because the register numbers themselves are needed for the header and for writing
    // back.
    const int32_t subject = *Reg(2);
    const int32_t validity = *Reg(4);
    const int32_t recipient = *Reg(5);
    if (m_broken || offset >= m_script.size()) {
        m_broken = true;
        return;
    }
    // Kinds 0 to 4 select consecutive letter types starting at the first one; any higher kind
    // becomes the tavern type.
    PlayerMessage letter = Letter(kind <= 4 ? static_cast<uint8_t>(BRIEFSINN_MISSION_OEFFENTLICH + kind)
                                            : static_cast<uint8_t>(BRIEFSINN_MISSION_KNEIPENTYP),
                                  static_cast<uint8_t>(subject));
    LetterBlocks blocks;
    uint8_t* header = blocks.header;
    // The header stores numbers low byte first: a validity of 256 gives the bytes 0, 1, 0, 0. Slot
    // and answer register tie the letter to this mission.
    header[4] = static_cast<uint8_t>(validity), header[5] = static_cast<uint8_t>(validity >> 8);
    header[6] = static_cast<uint8_t>(validity >> 16), header[7] = static_cast<uint8_t>(validity >> 24);
    header[8] = static_cast<uint8_t>(m_slot), header[9] = static_cast<uint8_t>(m_slot >> 8);
    header[10] = answerReg;
    header[11] = answers;
    header[12] = recipientReg;
    // This value stays unless the body contains %+, so it has to be set before Expand runs.
    header[13] = 0xFF;
    const std::string title = Text(offset);
    uint32_t at = offset + static_cast<uint32_t>(title.size()) + 1;
    std::string text = title;
    text += '\0';
    text += Expand(at, header);
    text += '\0';
    for (uint32_t i = 0; i < answers && !m_broken; ++i) {
        const std::string answer = Text(at);
        at += static_cast<uint32_t>(answer.size()) + 1;
        text += answer;
        text += '\0';
    }
    if (m_broken) return;
    // The whole letter text stays within its block.
    if (text.size() > kLetterTextMax) text.resize(kLetterTextMax);
    blocks.text.assign(text.begin(), text.end());
    const uint16_t count = Event()->U16(MISSION_WORD_COUNT);
    // Each merchant needs an answer register of his own, so a letter with answers to a group is
    // posted as up to eight single letters. Copy n uses answer register answerReg + n and
    // recipient register recipientReg + n. With 10 and 20, and human merchants 0 and 2, registers
    // 20 and 21 receive 0 and 2, and the letters name registers 10 and 11.
    if (answers > 0 && kind != 5 && (recipient == MESSAGE_TO_ALL || recipient == MESSAGE_TO_KONTOR_OWNERS)) {
        for (uint32_t i = 0; i < 8; ++i) {
            // All eight pairs are reset first, so unused recipient registers read -1. Registers
            // beyond the mission's count are skipped without breaking the run.
            if (answerReg + i < count) *RegByIndex(answerReg + i) = answers;
            if (recipientReg + i < count) *RegByIndex(recipientReg + i) = -1;
        }
        uint32_t n = 0;
        auto postTo = [&](uint32_t m) {
            if (n >= 8 || !IsHuman(m)) return;
            if (recipientReg + n < count) *RegByIndex(recipientReg + n) = static_cast<int32_t>(m);
            g_MessageQueue.Post(static_cast<int32_t>(m), letter, &blocks);
            ++n;
            // Post has already taken its own copy of the blocks, so this changes only the next
            // merchant's letter.
            ++header[10];
        };
        if (recipient == MESSAGE_TO_ALL) {
            for (uint32_t m = 0; m < g_World.merchantCount; ++m)
                postTo(m);
        } else if (const CTown* t = TownAt(static_cast<uint32_t>(subject))) {
            // The step count ends the walk even if the kontor chain runs in a circle.
            uint32_t steps = 0;
            for (uint16_t k = t->kontorChainHead;
                 k < g_World.kontorCapacity && steps++ < g_World.kontorCapacity;
                 k = g_World.kontors[k].nextInTown)
                postTo(g_World.kontors[k].owner);
        }
    } else {
        // One post covers the whole target here. The recipient register is left alone, as it
        // already holds the target.
        if (answerReg < count) *RegByIndex(answerReg) = answers;
        g_MessageQueue.Post(recipient, letter, &blocks);
    }
    if (!notify) return;
    // The recipient register now names the first merchant a copy went to (or still everyone).
    const int32_t named = recipientReg < count ? *RegByIndex(recipientReg) : recipient;
    // A negative value names a group or the news, not a merchant, so no interruption is requested
    // for it.
    if (named >= 0)
        g_Session.RequestInterruption(static_cast<uint16_t>(named), 0, 0, static_cast<uint16_t>(subject),
                                      kLetterInterruption, 0);
    // The player at this machine is shown the letter at once, unless a sea battle is on screen.
    const uint32_t local = LocalMerchant();
    bool forThisMachine = named >= 0 ? static_cast<uint32_t>(named) == local : named == MESSAGE_TO_ALL;
    // For a letter to kontor owners, the local player counts if a kontor of his is found in the
    // subject town. The subject and the merchant index are checked before the lookup uses them.
    if (named == MESSAGE_TO_KONTOR_OWNERS && subject >= 0 && local < g_World.merchantCount)
        forThisMachine = g_World.GetOrCreateKontor(static_cast<uint16_t>(local),
                                                   static_cast<uint32_t>(subject), false) != nullptr;
    if (forThisMachine && !ViewNotify().SeaBattleShown()) ViewNotify().OpenLettersAtUnread();
}

} // namespace mission_detail

// Runs the mission in this event slot up to its next wait and passes on the result of Run. A
// usable script has at least 8 bytes, the first word and one table entry; without it the registers
// are freed and the result is 0, as for a mission that has ended.
uint32_t HandleMissionEvent(CEventQueue& queue, uint16_t slot) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    const std::vector<uint8_t>* script = g_MissionCatalogue.GetTextByHandle(e->U32(MISSION_TEXT_REF));
    if (!script || script->size() < 8) {
        queue.SetMissionWords(slot, nullptr, 0);
        return 0;
    }
    MissionRun run(queue, slot, *script);
    return run.Run();
}
