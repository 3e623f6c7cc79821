/*
 * Stores letters in one growing slot array and threads them by index into a list per merchant, a
 * general list and a free list. Merchants' list heads live in g_World, the other two heads here,
 * and texts of varying length sit in a handle table beside the slots. Post stamps a letter and
 * hands it to Deliver, which filters by the merchant's options, takes a slot through TakeCopy and
 * links it at the head, so lists run newest first. Letters leave through Unlink and then
 * FreeLetter, in that order. Save and Load carry slots and texts as one block, and AnswerLetter
 * turns a player's choice into a session command.
 */
#include "events/MessageQueue.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "events/LetterLayouts.h"
#include "events/LetterNotices.h"
#include "events/SessionLink.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Times are in ticks, as IsExpired compares them with a tick age. With 256 ticks to the day, 10240
// is 40 days and 1280 is 5 days. The final 0 also makes Deliver refuse the letter on arrival.
constexpr uint32_t kKeepByOption[6] = {LETTER_KEEP_FOREVER, 10240, 5120, 2560, 1280, 0};
// Indexed by a month counted from 0, without leap days: month 2 starts after 59 days.
constexpr uint16_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

uint32_t KeepOfOption(uint8_t option) {
    // Options come from a command; a value the options screen cannot give keeps for ever.
    return option < 6 ? kKeepByOption[option] : LETTER_KEEP_FOREVER;
}

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// The inverse of ReadU32: 0x0102 is stored as 02 01 00 00.
void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the eight bytes in front of the payload. Load reads the fields back in this same order,
// so a change here needs the same change there and a new block version.
void PutLetterFields(ByteWriter& out, const PlayerMessage& l) {
    out.Put(l.day);
    out.Put(l.month);
    out.Put(l.year);
    out.Put(l.type);
    out.Put(l.subject);
    out.Put(l.next);
}

} // namespace

// ---- Slots and blocks ----

bool CMessageQueue::Grow() {
    // Adds LETTER_GROWTH slots, or changes nothing and returns false. The limit is tested by
    // subtraction before the sum is narrowed to 16 bits. Call it only with an empty free list:
    // m_freeHead is overwritten below, which would lose slots still hanging from it.
    if (m_capacity > LETTER_CAPACITY_MAX - LETTER_GROWTH) return false;
    const uint16_t newCapacity = static_cast<uint16_t>(m_capacity + LETTER_GROWTH);
    std::unique_ptr<PlayerMessage[]> grown(new (std::nothrow) PlayerMessage[newCapacity]);
    if (!grown) return false;
    // Handles move with the letters, so the blocks stay where they are.
    for (uint16_t i = 0; i < m_capacity; ++i)
        grown[i] = m_slots[i];
    // Chains the new slots in rising order. The last one gets newCapacity, an index outside the
    // array, and any such index ends a list.
    for (uint32_t i = m_capacity; i < newCapacity; ++i)
        grown[i].next = static_cast<uint16_t>(i + 1);
    m_freeHead = m_capacity;
    m_capacity = newCapacity;
    m_slots = std::move(grown);
    return true;
}

// Text letters hold one handle at offset 8 and a plain length at 12; mission letters hold two
// handles, header at 8 and text at 12. Releasing offset 12 of a text letter would treat its length
// as a handle.
void CMessageQueue::ReleaseBlocks(PlayerMessage& letter) {
    if (IsTextLetter(letter.type)) {
        m_blocks.Release(letter.U32(8));
    } else if (IsMissionLetter(letter.type)) {
        m_blocks.Release(letter.U32(8));
        m_blocks.Release(letter.U32(12));
    }
}

// The letter must already be out of its list, because next is reused here for the free list; a
// slot still linked would lead its owner's walk into the free slots.
void CMessageQueue::FreeLetter(uint16_t index) {
    PlayerMessage& letter = m_slots[index];
    ReleaseBlocks(letter);
    // The wipe erases the handles, so the blocks have to be released first, and the free link can
    // be set only afterwards. Load accepts free slots only when their type is LETTER_EMPTY.
    letter = PlayerMessage{};
    letter.next = m_freeHead;
    m_freeHead = index;
}

// Stores the letter in a free slot with its own copies of the texts and returns the index, or
// LETTER_NONE when slots or memory run out. The slot is not in any list yet: linking it is the
// caller's job.
uint16_t CMessageQueue::TakeCopy(const PlayerMessage& letter, const LetterBlocks* blocks) {
    // A head outside the array means no slot is free. Clear leaves head and capacity at 0, so the
    // first letter after it lands here and allocates the array.
    if (m_freeHead >= m_capacity) {
        m_freeHead = m_capacity;
        if (!Grow()) return LETTER_NONE;
    }
    PlayerMessage copy = letter;
    // Each delivered letter owns its own copy of the texts.
    static const std::vector<uint8_t> kNoText;
    const std::vector<uint8_t>& text = blocks ? blocks->text : kNoText;
    // Handles in the source are overwritten in the copy, since two letters sharing a block would
    // both release it. A letter without text is valid and gets handle 0 and length 0.
    if (IsTextLetter(letter.type)) {
        uint32_t handle = text.empty() ? 0 : m_blocks.Add(text.data(), text.size());
        if (!text.empty() && !handle) return LETTER_NONE;
        copy.SetU32(8, handle);
        copy.SetU32(12, handle ? static_cast<uint32_t>(text.size()) : 0);
    } else if (IsMissionLetter(letter.type)) {
        uint8_t header[16] = {};
        if (blocks) std::copy(blocks->header, blocks->header + 16, header);
        // The header's first word is the text length, set here whatever the caller supplied. Of
        // the other bytes this code reads the word at 4 as an expiry tick, and bytes 8 to 10 as
        // the mission's keys.
        WriteU32(header, static_cast<uint32_t>(text.size()));
        uint32_t headerHandle = m_blocks.Add(header, 16);
        uint32_t textHandle = text.empty() ? 0 : m_blocks.Add(text.data(), text.size());
        // One of the two blocks may have been stored before the other failed, so both handles are
        // given back before giving up.
        if (!headerHandle || (!text.empty() && !textHandle)) {
            m_blocks.Release(headerHandle);
            m_blocks.Release(textHandle);
            return LETTER_NONE;
        }
        copy.SetU32(8, headerHandle);
        copy.SetU32(12, textHandle);
    }
    // The slot leaves the free list only after the blocks are stored, so a failure above needs no
    // slot returned.
    const uint16_t index = m_freeHead;
    m_freeHead = m_slots[index].next;
    copy.next = LETTER_NONE;
    m_slots[index] = copy;
    return index;
}

// Returns null with length 0 for a bad index, a letter without a text block, or an empty text. The
// pointer leads into the stored block, so it must not be kept once the letter is deleted.
const uint8_t* CMessageQueue::GetLetterText(uint32_t index, uint32_t* length) const {
    if (length) *length = 0;
    const PlayerMessage* letter = GetMessage(index);
    if (!letter) return nullptr;
    const std::vector<uint8_t>* text = nullptr;
    if (IsTextLetter(letter->type))
        text = m_blocks.Get(letter->U32(8));
    else if (IsMissionLetter(letter->type))
        text = m_blocks.Get(letter->U32(12));
    if (!text || text->empty()) return nullptr;
    if (length) *length = static_cast<uint32_t>(text->size());
    return text->data();
}

// Writes through this pointer change the stored header itself. The cast is sound because this
// overload runs on a non-const queue.
uint8_t* CMessageQueue::GetMissionHeader(uint32_t index) {
    return const_cast<uint8_t*>(std::as_const(*this).GetMissionHeader(index));
}

const uint8_t* CMessageQueue::GetMissionHeader(uint32_t index) const {
    const PlayerMessage* letter = GetMessage(index);
    if (!letter || !IsMissionLetter(letter->type)) return nullptr;
    const std::vector<uint8_t>* header = m_blocks.Get(letter->U32(8));
    return header && header->size() == 16 ? header->data() : nullptr;
}

// A negative number selects the general list, and a merchant number out of range gives null. The
// result points at the head itself so that Unlink can rewrite it.
uint16_t* CMessageQueue::ListHead(int32_t merchant) {
    if (merchant < 0) return &m_generalHead;
    if (static_cast<uint32_t>(merchant) >= g_World.merchantCount) return nullptr;
    return &g_World.merchants[merchant].letterListHead;
}

// Searches the merchants' lists one after another, as a letter does not record its owner. The
// result is -1 for an empty slot and also for a letter in the general list.
int32_t CMessageQueue::FindLetterOwner(uint32_t letter) const {
    if (letter >= m_capacity || m_slots[letter].type == LETTER_EMPTY) return -1;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        uint16_t i = g_World.merchants[m].letterListHead;
        // The step count ends the walk even if a chain loops, since a sound list cannot hold more
        // than m_capacity letters. The other list walks use the same bound.
        for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
            if (i == letter) return static_cast<int32_t>(m);
            i = m_slots[i].next;
        }
    }
    return -1;
}

// Follows the links themselves, so the first letter needs no special case. With 5, 3, 8 in the
// list, removing 3 makes slot 5's next 8. The removed slot keeps its own next and stays allocated.
// False means the letter is not in this list, and the caller must not free it then.
bool CMessageQueue::Unlink(uint16_t& head, uint16_t index) {
    uint16_t* link = &head;
    for (uint32_t steps = 0; *link < m_capacity && steps < m_capacity; ++steps) {
        if (*link == index) {
            *link = m_slots[index].next < m_capacity ? m_slots[index].next : LETTER_NONE;
            return true;
        }
        link = &m_slots[*link].next;
    }
    return false;
}

// The month byte also carries flag bits. Masking the world's month and adding LETTER_UNREAD drops
// whatever marks the letter had, so a redated letter counts as new.
void CMessageQueue::Date(PlayerMessage& letter) const {
    letter.day = g_World.day;
    letter.month = static_cast<uint8_t>((g_World.month & LETTER_MONTH_MASK) | LETTER_UNREAD);
    letter.year = g_World.year;
}

// ---- Posting ----

void CMessageQueue::Post(int32_t target, const PlayerMessage& source, const LetterBlocks* blocks) {
    // Targets from 0 up are merchant numbers, negative ones name groups. A bad type or target is
    // dropped silently, before anything is recorded.
    if (source.type >= LETTER_TYPE_COUNT) return;
    if (target >= 0 && static_cast<uint32_t>(target) >= g_World.merchantCount) return;
    if (target < MESSAGE_TO_KONTOR_OWNERS) return;
    PlayerMessage letter = source;
    Date(letter);
    // Dropping the older half at once keeps the cost of the record small.
    if (posted.size() >= POSTED_KEPT) posted.erase(posted.begin(), posted.begin() + POSTED_KEPT / 2);
    try {
        posted.push_back({target, letter});
    } catch (const std::bad_alloc&) {
        // The record is only a listing; the letter still goes out.
    }

    // General letters bypass Deliver, so no merchant's options apply to them and no notice is
    // given.
    if (target == MESSAGE_TO_NEWS) {
        uint16_t index = TakeCopy(letter, blocks);
        if (index == LETTER_NONE) return;
        m_slots[index].next = m_generalHead;
        m_generalHead = index;
    } else if (target == MESSAGE_TO_ALL) {
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            Deliver(m, letter, blocks);
    } else if (target == MESSAGE_TO_KONTOR_OWNERS) {
        // For this target the letter's subject is the town number. One letter goes out for each
        // kontor in the town's chain that has a valid owner.
        if (letter.subject >= g_World.townCount) return;
        uint32_t steps = 0;
        for (uint16_t k = g_World.towns[letter.subject].kontorChainHead;
             k < g_World.kontorCapacity && steps < g_World.kontorCapacity; ++steps) {
            const CKontor& kontor = g_World.kontors[k];
            k = kontor.nextInTown;
            if (kontor.owner < g_World.merchantCount) Deliver(kontor.owner, letter, blocks);
        }
    } else {
        Deliver(static_cast<uint32_t>(target), letter, blocks);
    }
}

void CMessageQueue::Deliver(uint32_t merchant, const PlayerMessage& letter, const LetterBlocks* blocks) {
    CMerchant& m = g_World.merchants[merchant];
    // Merchants with a nonzero aiKind get no letters by this route, so posting to all does not
    // fill slots for them.
    if (m.aiKind != 0) return;
    // An option whose keep time is 0 refuses the letter outright instead of storing it for the
    // next expiry. The two exempt types pass because GetKeepTime gives them their own times
    // whatever the option says.
    switch (GetLetterCategory(letter.type)) {
    case 1:
        if (KeepOfOption(m.letterOptions[0]) == 0) return;
        break;
    case 2:
        if (letter.type != BRIEFSINN_MISSIONSKARTE && KeepOfOption(m.letterOptions[1]) == 0) return;
        break;
    case 3:
        if (letter.type != BRIEFSINN_MONATSTEUERN && KeepOfOption(m.letterOptions[2]) == 0) return;
        break;
    case 4:
        break;
    // Letters outside the four categories are not stored; GetKeepTime would give them no time
    // anyway.
    default:
        return;
    }
    const uint16_t index = TakeCopy(letter, blocks);
    if (index == LETTER_NONE) return;
    // Pass the stored copy, not the source: the pending mark has to stay with the letter, and
    // NewsTitle looks up the text through the handles TakeCopy has just set.
    Notice(merchant, m_slots[index]);
    // A head outside the array becomes LETTER_NONE. Kept as it was, a value just past the end
    // could turn into a real slot once the array grows.
    m_slots[index].next = m.letterListHead < m_capacity ? m.letterListHead : LETTER_NONE;
    m.letterListHead = index;
}

std::string CMessageQueue::NewsTitle(const PlayerMessage& letter) const {
    if (letter.type >= BRIEFSINN_MISSION_OEFFENTLICH && letter.type <= BRIEFSINN_MISSION_UNSICHTBARE) {
        // Mission letters carry their own title, up to the first NUL of their text.
        const std::vector<uint8_t>* text = m_blocks.Get(letter.U32(12));
        if (!text) return std::string();
        // A text without a NUL is used whole, as find then returns its end.
        auto end = std::find(text->begin(), text->end(), uint8_t{0});
        return std::string(text->begin(), end);
    }
    return GetLetterTitle(letter.type);
}

namespace {

// The news line a letter of a category makes under the merchant's notice flags; empty for none.
std::string NewsLine(uint8_t category, uint8_t flags, const std::string& title) {
    // A category's news line hangs on bit category + 2 and its sound on bit category - 1. With
    // flags 0x12 a letter of category 2 gets both: 0x10 for the line and 0x02 for the sound.
    if (category == 1 && (flags & 0x08)) return "Official writing: " + title;
    if (category == 2 && (flags & 0x10)) return "Personal letter: " + title;
    if (category == 3 && (flags & 0x20)) return "Trading information: " + title;
    return std::string();
}

bool WantsSound(uint8_t category, uint8_t flags) {
    return category >= 1 && category <= 3 && (flags & (1u << (category - 1)));
}

} // namespace

void CMessageQueue::Notice(uint32_t merchant, PlayerMessage& letter) {
    // In hotseat play the mark defers the notice until ShowUnreadNotices runs for that merchant.
    // Otherwise a letter to anyone but the local merchant passes without a notice.
    if (SessionIsHotseat()) {
        // The player whose letter it is may not be at the machine: he hears of it on his turn.
        // The mark is game state, so it is set alike with or without a view.
        if (SessionIsClockStepping() || merchant != SessionLocalMerchant()) {
            letter.month |= LETTER_NOTICE_PENDING;
            return;
        }
    } else if (merchant != SessionLocalMerchant()) {
        return;
    }
    if (!LetterNoticesShown()) return;
    if (LetterNoticesHeldByBattle()) return;
    const uint8_t category = GetLetterCategory(letter.type);
    const uint8_t flags = g_World.merchants[merchant].letterOption9;
    if (WantsSound(category, flags)) PlayLetterSound();
    std::string line = NewsLine(category, flags, NewsTitle(letter));
    if (!line.empty()) ShowLetterNews({line}, true);
}

void CMessageQueue::ShowUnreadNotices(uint32_t merchant) {
    if (merchant >= g_World.merchantCount) return;
    const uint8_t flags = g_World.merchants[merchant].letterOption9;
    std::vector<std::string> lines;
    bool sound = false;
    uint16_t i = g_World.merchants[merchant].letterListHead;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        PlayerMessage& letter = m_slots[i];
        if (!(letter.month & LETTER_NOTICE_PENDING)) break;
        // Cleared whether or not the flags ask for a line or a sound, so a letter is announced at
        // most once.
        letter.month = static_cast<uint8_t>(letter.month & ~LETTER_NOTICE_PENDING);
        const uint8_t category = GetLetterCategory(letter.type);
        // The wish is gathered over the letters, so several of them still make one sound.
        sound |= WantsSound(category, flags);
        std::string line = NewsLine(category, flags, NewsTitle(letter));
        if (!line.empty()) lines.push_back(std::move(line));
        i = letter.next;
    }
    if (sound) PlayLetterSound();
    if (lines.empty()) return;
    // The list runs newest first; turning the lines round shows them in the order the letters
    // came.
    std::reverse(lines.begin(), lines.end());
    ShowLetterNews(lines, true);
}

// ---- The player's operations ----

void CMessageQueue::MarkRead(uint32_t merchant, uint32_t letter) {
    // The letter is looked up in the merchant's own list, so a number that belongs to someone
    // else's letter or to a free slot changes nothing.
    if (merchant >= g_World.merchantCount || letter >= m_capacity) return;
    uint16_t i = g_World.merchants[merchant].letterListHead;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        if (i == letter) {
            m_slots[i].month = static_cast<uint8_t>(m_slots[i].month & ~LETTER_UNREAD);
            return;
        }
        i = m_slots[i].next;
    }
}

void CMessageQueue::Delete(int32_t merchant, uint32_t letter) {
    uint16_t* head = ListHead(merchant);
    if (!head || letter >= m_capacity) return;
    // Freeing depends on Unlink having found the letter. A free slot, or one in another list,
    // would otherwise end up in two lists at once.
    if (Unlink(*head, static_cast<uint16_t>(letter))) FreeLetter(static_cast<uint16_t>(letter));
}

// Letters already delivered are affected too: IsExpired reads the options afresh, so a shorter
// time takes effect at the next ExpireMessages.
void CMessageQueue::SetLetterOptions(const uint8_t options[8], uint32_t merchant, uint8_t flags) {
    if (merchant >= g_World.merchantCount) return;
    CMerchant& m = g_World.merchants[merchant];
    std::copy(options, options + 8, m.letterOptions);
    m.letterOption9 = flags;
}

uint32_t CMessageQueue::GetKeepTime(const uint8_t options[8], const PlayerMessage& letter) {
    const uint8_t category = GetLetterCategory(letter.type);
    switch (category) {
    case 1:
    case 2:
    case 3:
        // These types are tested before the option, so the player's setting does not reach them.
        // At 256 ticks to the day, 1792 is 7 days, and the 7168 below is 28.
        if (letter.type == BRIEFSINN_MISSIONSKARTE) return LETTER_KEEP_FOREVER;
        if (letter.type == BRIEFSINN_MONATSTEUERN) return 1792;
        return KeepOfOption(options[category - 1]);
    case 4:
        if (letter.type == BRIEFSINN_MONATSKOSTEN || letter.type == BRIEFSINN_MONATSMIETEN) return 1792;
        if (letter.type == BRIEFSINN_KAMPFINFO_MISSION) return 7168;
        return LETTER_KEEP_FOREVER; // tavern missions are judged by their header tick
    default:
        return 0;
    }
}

bool CMessageQueue::IsExpired(uint32_t merchant, uint32_t index) const {
    if (merchant >= g_World.merchantCount || index >= m_capacity) return false;
    const CMerchant& m = g_World.merchants[merchant];
    const uint32_t now = g_World.tick;
    const PlayerMessage& letter = m_slots[index];
    // Rebuilds the letter's date as a day count on the scale of g_World.tick. Day 10 of month 2 in
    // year 1 gives 59 + DAYS_PER_YEAR + 9. The sum is 64 bits wide because a large 16-bit year
    // times the ticks would overflow 32. Months above 11 are held to the table's last entry.
    const int64_t days = static_cast<int64_t>(kDaysBeforeMonth[std::min<uint8_t>(letter.Month(), 11)]) +
                         static_cast<int64_t>(letter.year) * DAYS_PER_YEAR + letter.day - 1;
    const int64_t dated = days * TICKS_PER_DAY;
    // Age runs from the start of the letter's day, not from its posting. A date ahead of the clock
    // counts as age 0 instead of wrapping to a huge number.
    const uint32_t age = dated < static_cast<int64_t>(now) ? static_cast<uint32_t>(now - dated) : 0;
    uint32_t keep = GetKeepTime(m.letterOptions, letter);
    // A tavern mission lives until the tick in its header and ignores the keep time. Once that
    // tick is reached, or if the header is missing, keep is 0 and any age above 0 expires it.
    if (letter.type == BRIEFSINN_MISSION_KNEIPENTYP) {
        const std::vector<uint8_t>* header = m_blocks.Get(letter.U32(8));
        keep = header && header->size() == 16 && ReadU32(header->data() + 4) > now ? LETTER_KEEP_FOREVER : 0;
    }
    // The limit itself still counts as kept: with 1280 a letter of age 1280 stays and one of age
    // 1281 goes.
    return keep != LETTER_KEEP_FOREVER && age > keep;
}

void CMessageQueue::ExpireMessages(uint32_t merchant) {
    if (merchant >= g_World.merchantCount) return;
    CMerchant& m = g_World.merchants[merchant];
    uint16_t* link = &m.letterListHead;
    for (uint32_t steps = 0; *link < m_capacity && steps < m_capacity; ++steps) {
        const uint16_t i = *link;
        PlayerMessage& letter = m_slots[i];
        if (letter.type >= LETTER_TYPE_COUNT) {
            *link = LETTER_NONE;
            break;
        }
        // After a removal link stays put, for it already names the following letter. The next
        // index has to be taken before FreeLetter, which overwrites it with the free list's link.
        if (IsExpired(merchant, i)) {
            *link = letter.next < m_capacity ? letter.next : LETTER_NONE;
            FreeLetter(i);
        } else {
            link = &letter.next;
        }
    }
}

void CMessageQueue::Compact() {
    // One seen table serves all the lists, so a slot stays in the first list that reaches it:
    // merchants in order, then the general list, then the free list. If the general list runs 2,
    // 4, 2, slot 4 becomes its end.
    std::vector<uint8_t> seen(m_capacity, 0);
    auto cut = [&](uint16_t* link) {
        // The bound is one step longer than elsewhere. A loop through all m_capacity slots shows
        // itself only when the first slot comes round again, on visit m_capacity + 1.
        for (uint32_t steps = 0; *link < m_capacity && steps <= m_capacity; ++steps) {
            if (seen[*link]) {
                *link = LETTER_NONE;
                return;
            }
            seen[*link] = 1;
            link = &m_slots[*link].next;
        }
    };
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        cut(&g_World.merchants[m].letterListHead);
    cut(&m_generalHead);
    // The free list comes last so that a slot still used by a letter is cut from it and cannot be
    // handed out again.
    uint16_t* link = &m_freeHead;
    for (uint32_t steps = 0; *link < m_capacity && steps <= m_capacity; ++steps) {
        if (seen[*link]) {
            *link = m_capacity;
            return;
        }
        seen[*link] = 1;
        link = &m_slots[*link].next;
    }
}

// Walks from the given letter to the end of its list and changes fields in place; the letters
// remain. A first letter's day at offset 14 becomes 0, which moves its deadline to the start of
// its year, so an answer built after that day carries 0 in byte 19.
void CMessageQueue::CloseSuitorLetters(uint32_t firstLetter) {
    uint32_t i = firstLetter;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        PlayerMessage& letter = m_slots[i];
        if (letter.type == BRIEFSINN_WERBER_1STBRIEF)
            letter.SetU16(14, 0);
        else if (letter.type == BRIEFSINN_WERBER_2NDBRIEF)
            letter.SetU8(15, 0);
        i = letter.next;
    }
}

// ---- Mission letters ----

void CMessageQueue::PostTravellerLetter(uint32_t merchant, uint8_t subject, const uint16_t values[4]) {
    // Links the letter directly instead of going through Post, so no options, notice or posted
    // record apply. The four values land at offsets 8, 10, 12 and 14.
    if (merchant >= g_World.merchantCount) return;
    PlayerMessage letter;
    letter.type = BRIEFSINN_MISSIONSREISENDER;
    letter.subject = subject;
    for (int v = 0; v < 4; ++v)
        letter.SetU16(8 + 2 * v, values[v]);
    Date(letter);
    const uint16_t index = TakeCopy(letter, nullptr);
    if (index == LETTER_NONE) return;
    CMerchant& m = g_World.merchants[merchant];
    m_slots[index].next = m.letterListHead < m_capacity ? m.letterListHead : LETTER_NONE;
    m.letterListHead = index;
}

// Matches the letter's first value against key, returns its third and deletes the letter, so a
// second call finds the next match or none. The value is 16 bits wide, so -1 cannot be mistaken
// for one.
int32_t CMessageQueue::TakeMissionTravellerLetter(uint32_t merchant, uint8_t subject, uint16_t key) {
    if (merchant >= g_World.merchantCount) return -1;
    uint16_t i = g_World.merchants[merchant].letterListHead;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        const PlayerMessage& letter = m_slots[i];
        if (letter.type == BRIEFSINN_MISSIONSREISENDER && letter.subject == subject && letter.U16(8) == key) {
            // Read before Delete, which wipes the slot that letter refers to.
            const int32_t value = letter.U16(12);
            Delete(static_cast<int32_t>(merchant), i);
            return value;
        }
        i = letter.next;
    }
    return -1;
}

// Returns 0 while the hunt is open, 2 when the merchant already holds the kill letter, and 1 when
// the person or his pirate ship is gone. The low half of target is the person record, the high
// half his names: 0x0C050007 means record 7 with firstName 12 and familyName 5.
int32_t CMessageQueue::CheckPirateHunt(uint32_t merchant, uint32_t target) const {
    const uint16_t record = static_cast<uint16_t>(target & 0xFFFF);
    const uint16_t names = static_cast<uint16_t>(target >> 16);
    const PersonRecord* p = g_FleetManager.GetPerson(record);
    // The names are compared as well as the record, so a record now holding somebody else does not
    // pass for the target.
    if (!p || (p->firstName << 8 | p->familyName) != names) return 1;
    if (merchant < g_World.merchantCount) {
        uint16_t i = g_World.merchants[merchant].letterListHead;
        for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
            const PlayerMessage& letter = m_slots[i];
            if (letter.type == BRIEFSINN_PIRATENKILL && letter.U16(8) == names && letter.U16(10) == record)
                return 2;
            i = letter.next;
        }
    }
    for (uint16_t s = 0; s < g_FleetManager.GetShipCount(); ++s)
        if (g_FleetManager.ships[s].state == SHIP_PIRATE && g_FleetManager.ships[s].captain == record)
            return 0;
    return 1;
}

void CMessageQueue::PostMapLetter(uint32_t merchant, uint16_t pieceMask, uint16_t x, uint16_t y) {
    if (merchant >= g_World.merchantCount) return;
    CMerchant& m = g_World.merchants[merchant];
    PlayerMessage letter;
    // A map without pieces is posted under its own type; BuyMissionMap changes that type once a
    // piece is bought.
    letter.type = pieceMask == 0 ? BRIEFSINN_MISSIONSKARTENEU : BRIEFSINN_MISSIONSKARTE;
    letter.subject = m.homeTown;
    letter.SetU16(10, pieceMask);
    letter.SetU16(12, x);
    letter.SetU16(14, y);
    Date(letter);
    const uint16_t index = TakeCopy(letter, nullptr);
    if (index == LETTER_NONE) return;
    m_slots[index].next = m.letterListHead < m_capacity ? m.letterListHead : LETTER_NONE;
    m.letterListHead = index;
}

void CMessageQueue::BuyMissionMap(uint32_t merchant, uint32_t letter, int32_t price, uint16_t pieces) {
    if (merchant >= g_World.merchantCount) return;
    CMerchant& m = g_World.merchants[merchant];
    // Worked out in 64 bits and held to the 32-bit range, so an extreme price stops at the limit
    // instead of flipping the sign of the cash.
    m.cash =
        static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(m.cash) - price, INT32_MIN, INT32_MAX));
    if (letter >= m_capacity) return;
    PlayerMessage& l = m_slots[letter];
    if (l.type != BRIEFSINN_MISSIONSKARTENEU && l.type != BRIEFSINN_MISSIONSKARTE) return;
    // Takes the map out so it can go back in at the head with today's date, unread like a new
    // letter. A letter that is not in this merchant's list is left unchanged.
    if (!Unlink(m.letterListHead, static_cast<uint16_t>(letter))) return;
    l.type = BRIEFSINN_MISSIONSKARTE;
    // Pieces are bits, so buying one twice changes nothing: 0x003 with 0x004 gives 0x007.
    l.SetU16(10, static_cast<uint16_t>(l.U16(10) | pieces));
    Date(l);
    l.next = m.letterListHead < m_capacity ? m.letterListHead : LETTER_NONE;
    m.letterListHead = static_cast<uint16_t>(letter);
}

void CMessageQueue::TreasureFound(uint32_t merchant, uint32_t position) {
    if (merchant >= g_World.merchantCount || position >= kTreasureMapPositionCount) return;
    const uint16_t x = static_cast<uint16_t>(g_TreasureMapPositions[position][0]);
    const uint16_t y = static_cast<uint16_t>(g_TreasureMapPositions[position][1]);
    uint16_t i = g_World.merchants[merchant].letterListHead;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        PlayerMessage& l = m_slots[i];
        // Saved first because Delete may put the slot on the free list, where next no longer leads
        // through this merchant's letters.
        const uint16_t next = l.next;
        if (l.U16(12) == x && l.U16(14) == y) {
            // A map without pieces is deleted. One with pieces is kept but gets the seven bits
            // above the nine pieces: 0x007 becomes 0xFE07, which is no longer below 0x1FF, so
            // FindMissionMap stops offering pieces for it.
            if (l.type == BRIEFSINN_MISSIONSKARTENEU)
                Delete(static_cast<int32_t>(merchant), i);
            else if (l.type == BRIEFSINN_MISSIONSKARTE)
                l.SetU16(10, static_cast<uint16_t>(l.U16(10) | 0xFE00));
        }
        i = next;
    }
}

// clang-format off
const int32_t g_TreasureMapPositions[kTreasureMapPositionCount][2] = {
    {84, 330}, {114, 1500}, {153, 462}, {159, 321}, {162, 1521}, {162, 672},
    {1550, 943}, {1540, 609}, {1500, 1058}, {1480, 487}, {717, 754}, {1440, 936}, {677, 1203}, {667, 869}, {1390, 1051}, {627, 1318}, {617, 984}, {607, 747}, {1340, 1166}, {587, 176}, {567, 1099}, {557, 862}, {537, 291}, {517, 1311}, {1983, 558}, {507, 977}, {497, 643}, {1230, 1159}, {487, 406}, {467, 1426}, {457, 1092}, {447, 855}, {437, 521}, {427, 187}, {407, 1207}, {397, 970}, {387, 636}, {377, 399}, {367, 1656}, {357, 1322}, {347, 1085}, {337, 751}, {327, 514}, {317, 180}, {1773, 781}, {287, 866}, {277, 629}, {267, 295}, {227, 744}, {960, 1163}, {1663, 774}, {1643, 106}, {890, 707}, {1613, 889}, {1603, 555}, {1593, 318}, {1563, 1004}, {1553, 670}, {1543, 433}, {780, 700}, {1513, 1119}, {730, 815}, {1453, 997}, {690, 1264}, {680, 930}, {1403, 1112}, {630, 1045}, {620, 808}, {600, 237}, {580, 1160}, {570, 923}, {1293, 1008}, {520, 1038}, {510, 704}, {1243, 1220}, {490, 133}, {470, 1153}, {460, 916}, {450, 582}, {440, 248}, {420, 1268}, {410, 1031}, {400, 697}, {1133, 1116}, {390, 460}, {380, 126}, {370, 1383}, {360, 1146}, {350, 812}, {340, 575}, {330, 241}, {300, 927}, {290, 690}, {280, 356}, {1013, 775}, {270, 119}, {963, 987}, {953, 653}, {1656, 167}, {180, 683},
};
// clang-format on

uint16_t CMessageQueue::FindTavernMission(uint32_t firstLetter, uint8_t subject) const {
    uint32_t i = firstLetter;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        const PlayerMessage& letter = m_slots[i];
        if (letter.type == BRIEFSINN_MISSION_KNEIPENTYP && letter.subject == subject) {
            const std::vector<uint8_t>* header = m_blocks.Get(letter.U32(8));
            // The same strict comparison as in IsExpired, so a mission whose tick has come is not
            // found even while its letter is still in the list.
            if (header && header->size() == 16 && ReadU32(header->data() + 4) > g_World.tick)
                return static_cast<uint16_t>(i);
        }
        i = letter.next;
    }
    return LETTER_NONE;
}

void CMessageQueue::RemoveTavernMission(uint32_t merchant, uint16_t key1, uint8_t key2) {
    uint16_t* head = ListHead(static_cast<int32_t>(merchant));
    if (!head) return;
    uint16_t i = *head;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        const uint16_t next = m_slots[i].next;
        if (m_slots[i].type == BRIEFSINN_MISSION_KNEIPENTYP) {
            const uint8_t* header = GetMissionHeader(i);
            // Compares the bytes that BuildAnswerCommand sends as the mission's first two
            // parameters. The first match is removed and the search ends.
            if (header && (header[8] | (header[9] << 8)) == key1 && header[10] == key2) {
                if (Unlink(*head, i)) FreeLetter(i);
                return;
            }
        }
        i = next;
    }
}

bool CMessageQueue::FindNoPromotionLetter(uint32_t firstLetter, uint16_t value) const {
    uint32_t i = firstLetter;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        const PlayerMessage& letter = m_slots[i];
        if (letter.type == BRIEFSINN_KEINAUFSTIEG_B && letter.U16(10) == value) return true;
        i = letter.next;
    }
    return false;
}

// ---- Lifecycle and the save block ----

void CMessageQueue::Clear() {
    m_slots.reset();
    m_blocks.Clear();
    m_freeHead = 0;
    m_capacity = 0;
    m_generalHead = LETTER_NONE;
    m_further = 0;
    // The heads are indices into the array just dropped. Left as they were, they would point at
    // unrelated letters as soon as the array grows again.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        g_World.merchants[m].letterListHead = LETTER_NONE;
    posted.clear();
}

size_t CMessageQueue::GetSaveSize() const {
    // Must agree with Save byte for byte. The 12 are the tag word and four 16-bit fields; a slot
    // takes 16 bytes, or 24 for a mission letter because its header replaces the 8 payload bytes.
    // A mission letter with 40 bytes of text takes 64.
    size_t size = 12;
    for (uint16_t i = 0; i < m_capacity; ++i) {
        const PlayerMessage& letter = m_slots[i];
        uint32_t length = 0;
        GetLetterText(i, &length);
        if (IsTextLetter(letter.type))
            size += 16 + length;
        else if (IsMissionLetter(letter.type))
            size += 24 + length;
        else
            size += 16;
    }
    return size;
}

void CMessageQueue::Save(ByteWriter& out) const {
    // Tag in the high half, version in the low half, as Load splits them.
    out.Put<uint32_t>((LETTER_BLOCK_TAG << 16) | LETTER_BLOCK_VERSION);
    out.Put(m_capacity);
    out.Put(m_freeHead);
    out.Put(m_generalHead);
    out.Put(m_further);
    // Free slots are written too, so indices keep their meaning after loading, including the
    // merchants' list heads, which are not part of this block.
    for (uint16_t i = 0; i < m_capacity; ++i) {
        const PlayerMessage& letter = m_slots[i];
        PutLetterFields(out, letter);
        uint32_t length = 0;
        const uint8_t* text = GetLetterText(i, &length);
        if (IsTextLetter(letter.type)) {
            // The block's handle means nothing elsewhere; its length word says what follows.
            PlayerMessage plain = letter;
            plain.SetU32(8, 0);
            plain.SetU32(12, length);
            out.PutBytes(plain.payload, 8);
            if (length) out.PutBytes(text, length);
        } else if (IsMissionLetter(letter.type)) {
            uint8_t header[16] = {};
            const std::vector<uint8_t>* block = m_blocks.Get(letter.U32(8));
            if (block && block->size() == 16) std::copy(block->begin(), block->end(), header);
            // Load takes the text length from this word, so it is set from the text actually
            // written.
            WriteU32(header, length);
            out.PutBytes(header, 16);
            if (length) out.PutBytes(text, length);
        } else {
            out.PutBytes(letter.payload, 8);
        }
    }
}

bool CMessageQueue::Load(ByteReader& in) {
    // Everything is read into local tables and moved into the members at the very end, so a
    // damaged block leaves the present letters in place.
    const uint32_t tag = in.Read<uint32_t>();
    const uint32_t version = tag & 0xFFFF;
    if (!in.Ok() || (tag >> 16) != LETTER_BLOCK_TAG || version > LETTER_BLOCK_VERSION) {
        in.Fail();
        return false;
    }
    const uint16_t capacity = in.Read<uint16_t>();
    const uint16_t freeHead = in.Read<uint16_t>();
    const uint16_t generalHead = in.Read<uint16_t>();
    // Version 2 added this field; older blocks get 0.
    const uint16_t further = version >= 2 ? in.Read<uint16_t>() : 0;
    // A slot takes at least 16 bytes, so a capacity the remaining data cannot fill is refused
    // before memory is allocated for it.
    if (!in.Ok() || capacity > LETTER_CAPACITY_MAX || 16 * static_cast<size_t>(capacity) > in.Remaining()) {
        in.Fail();
        return false;
    }
    std::unique_ptr<PlayerMessage[]> slots;
    if (capacity) {
        slots.reset(new (std::nothrow) PlayerMessage[capacity]);
        if (!slots) {
            in.Fail();
            return false;
        }
    }
    HandleTable<uint8_t> blocks;
    // Length 0 succeeds with handle 0. The length is checked against the remaining bytes before
    // the block is copied, since it comes straight from the data.
    auto readText = [&](uint32_t length, uint32_t& handle) {
        handle = 0;
        if (length == 0) return true;
        if (length > in.Remaining()) return false;
        handle = blocks.Add(in.Current(), length);
        return handle != 0 && in.Skip(length);
    };
    for (uint16_t i = 0; i < capacity; ++i) {
        PlayerMessage& letter = slots[i];
        in.Get(letter.day);
        in.Get(letter.month);
        in.Get(letter.year);
        in.Get(letter.type);
        in.Get(letter.subject);
        in.Get(letter.next);
        if (IsMissionLetter(letter.type)) {
            uint8_t header[16];
            in.GetBytes(header, 16);
            uint32_t headerHandle = blocks.Add(header, 16);
            uint32_t textHandle = 0;
            if (!headerHandle || !readText(ReadU32(header), textHandle)) {
                in.Fail();
                return false;
            }
            std::fill(letter.payload, letter.payload + 8, 0);
            letter.SetU32(8, headerHandle);
            letter.SetU32(12, textHandle);
        } else {
            in.GetBytes(letter.payload, 8);
            if (IsTextLetter(letter.type)) {
                uint32_t handle = 0;
                if (!readText(letter.U32(12), handle)) {
                    in.Fail();
                    return false;
                }
                letter.SetU32(8, handle);
            }
        }
        if (!in.Ok()) return false;
    }

    // The general list and the free list may not loop or meet; free slots are empty.
    std::vector<uint8_t> seen(capacity, 0);
    // The seen marks also guarantee an end: the walk stops at the first slot met twice. Any index
    // outside the array closes the list.
    for (uint16_t s = generalHead; s < capacity; s = slots[s].next) {
        if (seen[s]) {
            in.Fail();
            return false;
        }
        seen[s] = 1;
    }
    for (uint16_t s = freeHead; s < capacity; s = slots[s].next) {
        // The marks of the general list are still set here, so a slot in both lists fails the
        // load. Otherwise it could be handed out while its letter is still listed.
        if (seen[s] || slots[s].type != LETTER_EMPTY) {
            in.Fail();
            return false;
        }
        seen[s] = 1;
    }

    m_slots = std::move(slots);
    m_blocks.Swap(blocks);
    m_capacity = capacity;
    m_freeHead = freeHead;
    m_generalHead = generalHead < capacity ? generalHead : LETTER_NONE;
    m_further = further;
    return true;
}

// ---- Answers ----

uint16_t CMessageQueue::FindMissionMap(uint32_t merchant, uint16_t& piece) const {
    // The nine low bits stand for the nine pieces. The first map that is new or still lacks a
    // piece is returned, with one of its lacking pieces as a single bit, in the form BuyMissionMap
    // takes.
    constexpr uint16_t kWholeMap = 0x1FF;
    piece = 0;
    if (merchant >= g_World.merchantCount) return LETTER_NONE;
    uint32_t i = g_World.merchants[merchant].letterListHead;
    for (uint32_t steps = 0; i < m_capacity && steps < m_capacity; ++steps) {
        const PlayerMessage& l = m_slots[i];
        const uint16_t mask = l.U16(10);
        if (l.type == BRIEFSINN_MISSIONSKARTENEU || (l.type == BRIEFSINN_MISSIONSKARTE && mask < kWholeMap)) {
            uint16_t lacking[9];
            uint32_t n = 0;
            for (uint32_t k = 0; k < 9; ++k)
                if (!(mask & (1u << k))) lacking[n++] = static_cast<uint16_t>(1u << k);
            // Mask 0x1F5 lacks bits 1 and 3, so the choice is between 0x002 and 0x008. With a
            // single piece lacking no random number is drawn.
            if (n > 0) piece = lacking[n == 1 ? 0 : static_cast<uint32_t>(crt::rand()) % n];
            return static_cast<uint16_t>(i);
        }
        i = l.next;
    }
    return LETTER_NONE;
}

// Fills out and returns true only for letters that can be answered with this choice; otherwise out
// is untouched. Random numbers are drawn here and travel inside the command, so whoever carries it
// out works from the same values.
bool CMessageQueue::BuildAnswerCommand(uint32_t letter, int32_t choice, GameCommand& out) const {
    const PlayerMessage* l = GetMessage(letter);
    if (!l) return false;
    const CWorld& w = g_World;
    const uint32_t self = SessionLocalMerchant();
    const uint8_t selfByte = static_cast<uint8_t>(self);
    GameCommand c;
    switch (l->type) {
    case BRIEFSINN_SPIELERANGEBOTVON:
        // Only choice 0 makes a command for this letter, and it sends a fixed fourth parameter
        // where the case below passes the choice on.
        if (choice != 0) return false;
        c.type = CMD_TRADE_OFFER_ANSWER;
        c.params[0] = l->U32(8);
        c.params[1] = l->U16(12);
        c.params[2] = l->U16(14);
        c.params[3] = 0xFFFFFFFFu;
        break;
    case BRIEFSINN_SPIELERANGEBOTAN:
        c.type = CMD_TRADE_OFFER_ANSWER;
        c.params[0] = l->U32(8);
        c.params[1] = l->U16(12);
        c.params[2] = l->U16(14);
        c.params[3] = static_cast<uint32_t>(choice);
        break;
    case BRIEFSINN_WERBER_1STBRIEF: {
        c.type = CMD_MATCHMAKER_ANSWER;
        c.SetU16(4, l->U16(12));
        c.SetU16(6, static_cast<uint16_t>(letter));
        for (uint32_t k = 0; k < 3; ++k)
            c.SetU16(8 + 2 * k, static_cast<uint16_t>(crt::rand()));
        // The town count is tested first because a remainder by zero is undefined.
        c.SetByte(14,
                  static_cast<uint8_t>(w.townCount ? static_cast<uint32_t>(crt::rand()) % w.townCount : 0));
        c.SetByte(15, selfByte);
        c.SetByte(16, l->subject);
        c.SetByte(17, l->U8(8));
        c.SetByte(18, l->U8(10));
        // The offer holds until the last tick of its deadline day.
        const uint64_t deadline =
            (static_cast<uint64_t>(l->year) * DAYS_PER_YEAR + l->U16(14)) * TICKS_PER_DAY + 255;
        // A late answer is still sent; this byte tells the receiver whether the deadline had
        // passed.
        c.SetByte(19, deadline >= w.tick ? 1 : 0);
        break;
    }
    case BRIEFSINN_WERBER_2NDBRIEF:
        c.type = CMD_FIX_WEDDING;
        // At 256 ticks to the day 3584 is 14 days, and the draw adds 0 to 7 more, so the tick lies
        // 14 to 21 days ahead.
        c.params[0] = w.tick + static_cast<uint32_t>(crt::rand() % 8) * TICKS_PER_DAY + 3584;
        // The mask leaves 0 to 8191, so the result is at most 13301 and fits the 16-bit field.
        c.SetU16(8, static_cast<uint16_t>((crt::rand() & 8191) + 5110));
        c.SetByte(10, static_cast<uint8_t>(crt::rand()));
        c.SetByte(11, l->U8(14));
        c.SetByte(12, l->U8(12));
        c.SetByte(13, l->U8(13));
        c.SetByte(14, static_cast<uint8_t>(w.townCount ? l->U8(11) % w.townCount : 0));
        // The remainder brings the stored byte into the range of existing towns.
        c.SetByte(15, l->U8(10));
        c.SetByte(16, static_cast<uint8_t>(crt::rand() % 4));
        c.SetByte(17, selfByte);
        break;
    case BRIEFSINN_MISSION_OEFFENTLICH:
    case BRIEFSINN_MISSION_AMTLICH:
    case BRIEFSINN_MISSION_PERSOENLICH:
    case BRIEFSINN_MISSION_AUTOMATISCH: {
        // The mission is identified by keys in its header block, so without a full header no
        // answer can be built.
        const std::vector<uint8_t>* header = m_blocks.Get(l->U32(8));
        if (!header || header->size() != 16) return false;
        c.type = CMD_MISSION_ENTRY;
        c.params[0] = static_cast<uint32_t>((*header)[8] | ((*header)[9] << 8));
        c.params[1] = (*header)[10];
        c.params[2] = static_cast<uint32_t>(choice);
        c.params[3] = letter;
        break;
    }
    case BRIEFSINN_FUERST_KREDIT_FRAGE:
        c.type = CMD_PRINCE_LOAN_GRANT;
        c.params[0] = l->subject;
        c.params[1] = self;
        c.params[2] = GoodsLoanLetter::Of(*l).besiegedTown;
        c.params[3] = letter;
        break;
    case BRIEFSINN_KREDIT_PFAENDEN:
        c.type = CMD_IMPOUND;
        c.params[0] = l->U16(10);
        c.params[1] = letter;
        c.params[2] = static_cast<uint32_t>(choice);
        break;
    default:
        return false;
    }
    out = c;
    return true;
}

void CMessageQueue::AnswerLetter(uint32_t letter, int32_t choice) {
    GameCommand c;
    // Changes nothing in the queue itself: the letter stays as it is, and any effect comes from
    // carrying out the command. Letters that take no answer send nothing.
    if (BuildAnswerCommand(letter, choice, c)) g_Session.SendCommand(c);
}
