#pragma once
// The traders' guild: joining, and its notice of the announced auctions.
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "buildings/BuildingScreen.h"
#include "events/EventQueries.h"

// Pages: 0 join, 1 auctions, 2 auction hall, 3 public convoys, 4 members, 5 trading centres,
// 6 auction results, 7 welcome, 8 trade contracts, 255 none.
// Whether the merchant is a member of the town's guild.
bool IsGuildMember(uint32_t town, uint32_t merchant);

class CGuildParchment : public CBuildingScreen {
public:
    CGuildParchment();
    ~CGuildParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void Update() override;
    void ShowPage(int32_t page) override;
    void ReleaseControls();

    // "The <town> Guild"'s name for the town.
    static const char* GuildName(uint32_t town);

    CQuorlenButton& GetJoinButton() { return m_join; }
    CQuorlenButton& GetNoteButton(int32_t i) { return m_notes[i & 3]; }
    int32_t GetFee() const { return m_fee; }
    const std::vector<AuctionListing>& GetAuctions() const { return m_auctions; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void HandleJoin();
    void HandleNotes();
    void DrawAuctions(int32_t dest, int32_t left, int32_t top, int32_t width);

    CQuorlenButton m_join;
    CQuorlenButton m_notes[4];
    std::vector<AuctionListing> m_auctions;
    int32_t m_fee = 0;
    uint32_t m_joinTick = 0;
    bool m_welcomed = false;
};

extern CGuildParchment* g_pGuildParchment;
