#pragma once
// Letters and news of all merchants: one array of letters addressed by 16-bit index, one list
// per merchant (its head kept in the merchant record), the general list and the free list.
// Part of the game state, changed only inside the lockstep.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "events/HandleTable.h"
#include "events/PlayerMessage.h"

class ByteWriter;
class ByteReader;

constexpr int32_t MESSAGE_TO_ALL = -1;
constexpr int32_t MESSAGE_TO_NEWS = -2;
constexpr int32_t MESSAGE_TO_KONTOR_OWNERS = -3;
constexpr uint8_t MESSAGE_TYPE_LAST = LETTER_TYPE_COUNT - 1;
constexpr uint16_t LETTER_GROWTH = 200;
// The largest letter count that leaves 0xFFFF free to end a list.
constexpr uint16_t LETTER_CAPACITY_MAX = 65400;
constexpr uint32_t LETTER_BLOCK_TAG = 0xAFFE;
constexpr uint32_t LETTER_BLOCK_VERSION = 5;
// Keep time meaning "for ever".
constexpr uint32_t LETTER_KEEP_FOREVER = 0xFFFFFFFFu;

// A letter as it was posted, with its target; the last few are kept for listings.
struct PostedMessage {
    int32_t recipient;
    PlayerMessage letter;
};

class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // Posts a copy of the letter dated today. Target: a merchant, MESSAGE_TO_ALL,
    // MESSAGE_TO_NEWS or MESSAGE_TO_KONTOR_OWNERS (of the subject town). Text and mission
    // letters take their texts from blocks (none: empty texts).
    void Post(int32_t target, const PlayerMessage& letter, const LetterBlocks* blocks = nullptr);
    void MarkRead(uint32_t merchant, uint32_t letter);
    // A negative merchant means the general list.
    void Delete(int32_t merchant, uint32_t letter);
    void SetLetterOptions(const uint8_t options[8], uint32_t merchant, uint8_t flags);
    // Deletes the merchant's letters older than their keep time.
    void ExpireMessages(uint32_t merchant);
    // Whether the merchant's letter has outlived its keep time (read only: the listing skips
    // such letters, only the lockstep deletes them).
    bool IsExpired(uint32_t merchant, uint32_t letter) const;
    // Cuts lists that meet a letter twice and a free list that meets a slot twice.
    void Compact();
    // At the change of turn in a hotseat game: announces the letters that came meanwhile.
    void ShowUnreadNotices(uint32_t merchant);
    // Clears the answer deadline of the matchmaker letters in a list.
    void CloseSuitorLetters(uint32_t firstLetter);
    // Builds the answer command of a letter and sends it through the session.
    void AnswerLetter(uint32_t letter, int32_t choice);

    PlayerMessage* GetMessage(uint32_t letter) { return letter < m_capacity ? &m_slots[letter] : nullptr; }
    const PlayerMessage* GetMessage(uint32_t letter) const {
        return letter < m_capacity ? &m_slots[letter] : nullptr;
    }
    // The merchant whose list holds the letter; -1 when none does (free, news, out of range).
    int32_t FindLetterOwner(uint32_t letter) const;
    // The text of a text or mission letter and its length; null when it has none.
    const uint8_t* GetLetterText(uint32_t letter, uint32_t* length) const;
    // The 16-byte header of a mission letter; null for other letters.
    uint8_t* GetMissionHeader(uint32_t letter);
    const uint8_t* GetMissionHeader(uint32_t letter) const;
    uint16_t GetCapacity() const { return m_capacity; }
    uint16_t GetFreeHead() const { return m_freeHead; }
    uint16_t GetGeneralHead() const { return m_generalHead; }
    // The keep time of a letter for a merchant, in ticks (LETTER_KEEP_FOREVER: kept).
    static uint32_t GetKeepTime(const uint8_t options[8], const PlayerMessage& letter);

    // Mission letters.
    void PostTravellerLetter(uint32_t merchant, uint8_t subject, const uint16_t values[4]);
    int32_t TakeMissionTravellerLetter(uint32_t merchant, uint8_t subject, uint16_t key);
    void PostMapLetter(uint32_t merchant, uint16_t pieceMask, uint16_t x, uint16_t y);
    void BuyMissionMap(uint32_t merchant, uint32_t letter, int32_t price, uint16_t pieces);
    // The merchant found the treasure of a map position (0..99): his new maps of it go, and his
    // bought maps of it are used up.
    void TreasureFound(uint32_t merchant, uint32_t position);
    uint16_t FindTavernMission(uint32_t firstLetter, uint8_t subject) const;
    void RemoveTavernMission(uint32_t merchant, uint16_t key1, uint8_t key2);
    bool FindNoPromotionLetter(uint32_t firstLetter, uint16_t value) const;
    // Whether the hunt for a pirate goes on: target holds the pirate record index in its low
    // half and the record's first- and family-name bytes above it. 1 when the record no longer
    // matches them or no pirate ship bears it, 2 when the merchant already has the letter of
    // that pirate's capture, 0 while a pirate ship still sails under him.
    int32_t CheckPirateHunt(uint32_t merchant, uint32_t target) const;
    // The merchant's first map letter still to complete (LETTER_NONE: none) and, in piece, one
    // of the nine piece bits it lacks, drawn on this machine; piece 0 when the map is whole.
    uint16_t FindMissionMap(uint32_t merchant, uint16_t& piece) const;
    // The answer command of a letter, or false when the letter or the choice has none.
    bool BuildAnswerCommand(uint32_t letter, int32_t choice, GameCommand& out) const;

    // Releases every letter and the array; every merchant's list becomes empty.
    void Clear();
    void Reset() { Clear(); }

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated or inconsistent block; the queue is then unchanged.
    bool Load(ByteReader& in);

    // The most recent posts, newest last, at most POSTED_KEPT of them.
    static constexpr size_t POSTED_KEPT = 1024;
    std::vector<PostedMessage> posted;

private:
    bool Grow();
    // A free slot holding a deep copy of the letter, or LETTER_NONE.
    uint16_t TakeCopy(const PlayerMessage& letter, const LetterBlocks* blocks);
    void Deliver(uint32_t merchant, const PlayerMessage& letter, const LetterBlocks* blocks);
    void Notice(uint32_t merchant, PlayerMessage& letter);
    // Unlinks a letter from the list starting at head; false when it is not in it.
    bool Unlink(uint16_t& head, uint16_t letter);
    void FreeLetter(uint16_t letter);
    void ReleaseBlocks(PlayerMessage& letter);
    uint16_t* ListHead(int32_t merchant);
    void Date(PlayerMessage& letter) const;
    std::string NewsTitle(const PlayerMessage& letter) const;

    std::unique_ptr<PlayerMessage[]> m_slots;
    uint16_t m_freeHead = 0;
    uint16_t m_capacity = 0;
    uint16_t m_generalHead = LETTER_NONE;
    uint16_t m_further = 0;
    HandleTable<uint8_t> m_blocks;
};

extern CMessageQueue g_MessageQueue;

// Where a treasure map may point (x, y of the world map): six fixed places, then points on open
// sea of our chart.
inline constexpr uint32_t kTreasureMapPositionCount = 100;
inline constexpr uint32_t kTreasureMapFixedCount = 6;
extern const int32_t g_TreasureMapPositions[kTreasureMapPositionCount][2];
