#pragma once
// The traders' guild: joining, its auctions and auction hall, its members, the public convoys,
// the trading centres discovered overseas and the player's trade contracts with them.
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"
#include "events/EventQueries.h"
#include "gamescreen/ScrolledList.h"

struct ScheduledEvent;
class CIsoObject;

// Pages: 0 join, 1 auctions, 2 auction hall, 3 public convoys, 4 members, 5 trading centres,
// 6 auction results, 7 welcome, 8 trade contracts, 255 none.
// Whether the merchant is a member of the town's guild.
bool IsGuildMember(uint32_t town, uint32_t merchant);

inline constexpr int32_t kGuildCentres = 15;

struct GuildMember {
    uint16_t merchant = 0;
    uint16_t kontors = 0;
    uint16_t respectedTown = 0;
    uint16_t firstKontorTown = 0xFFFF;
    uint32_t firstKontorTick = 0x7F7F7F7F;
};

struct GuildCentreEntry {
    bool shown = false;
    int16_t x = 0, y = 0;
    std::string discovery, discoverer, location, demand, offer;
};

struct GuildResult {
    int32_t buyer = 255;
    int32_t item = 0xFFFF;
    int32_t price = 0;
};

class CGuildParchment : public CBuildingScreen {
public:
    CGuildParchment();
    ~CGuildParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void Update() override;
    void ShowPage(int32_t page) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void ReleaseControls();
    // The player's explored sea grew: the open map of the trading centres is drawn again.
    void OnExplorationChanged(uint32_t merchant);

    // The town's guild's name: its entry in the town-name list, else "<town> Guild".
    static const char* GuildName(uint32_t town);
    // "\f1_Offered will be one hulk, 2 cogs and one crayer." for a listed auction.
    static std::string OfferSentence(const AuctionListing& a);
    // The convoys in port first (by their sailing time), those under way after them.
    static std::vector<uint16_t> SortConvoys(const std::vector<uint16_t>& convoys);
    // The contract texts of the merchant, in the centres' order.
    static std::vector<std::string> BuildContractList(uint32_t merchant);

    // ---- What the auction simulation tells the screen ----
    void AddAuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town, bool building);
    void InvalidateIfShown();
    void OnAuctionClosed();
    void ResetAuctionView();
    // ---- What the trading centres tell it ----
    void OnContractsChanged();
    bool centresChanged = false;

    CQuorlenButton& GetJoinButton() { return m_join; }
    CQuorlenButton& GetNoteButton(int32_t i) { return m_notes[i & 3]; }
    CQuorlenButton& GetOfferButton() { return m_offer; }
    CQuorlenButton& GetRegisterButton() { return m_register; }
    CQuorlenButton& GetShipButton(int32_t i) { return i == 0 ? m_shipMinus : m_shipPlus; }
    CQuorlenButton& GetMemberButton(int32_t i) { return i == 0 ? m_memberPrev : m_memberNext; }
    CQuorlenButton& GetBidButton(int32_t i) { return i == 0 ? m_bidMinus : m_bidPlus; }
    CQuorlenButton& GetItemButton(int32_t i) { return i == 0 ? m_itemPrev : m_itemNext; }
    CNumericEditBox& GetBidBox() { return m_bidBox; }
    int32_t GetFee() const { return m_fee; }
    const std::vector<AuctionListing>& GetAuctions() const { return m_auctions; }
    bool IsRegistered(int32_t i) const { return m_registered[i & 3] != 0; }
    const std::vector<uint16_t>& GetShips() const { return m_ships; }
    int32_t GetSelectedShip() const { return m_selectedShip; }
    bool IsShipRegistered() const { return m_shipRegistered != 0; }
    int32_t GetItemCursor() const { return m_itemCursor; }
    int32_t GetOwnHotseatBid() const { return m_ownHotseatBid; }
    int32_t GetResultCount() const { return m_resultCount; }
    const std::vector<uint16_t>& GetConvoys() const { return m_convoys; }
    const std::vector<GuildMember>& GetMembers() const { return m_members; }
    int32_t GetMemberCursor() const { return m_memberCursor; }
    int32_t GetMemberCountCache() const { return m_memberCountCache; }
    const GuildCentreEntry& GetCentre(int32_t i) const { return m_centres[i % kGuildCentres]; }
    uint16_t GetHoveredCentre() const { return m_hoveredCentre; }
    const std::vector<std::string>& GetContracts() const { return m_contracts; }
    CScrollList& GetScrollList() { return m_list; }
    // The map's top left corner on the screen.
    POINT MapOrigin() const;
    // The text of the member profile's paragraphs, in the order drawn.
    std::vector<std::string> MemberTexts() const;

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void FreeLists();
    void HideNotes();
    void HandleJoin();
    bool HandleNotes();
    void ShowNotes();
    bool RefreshAuctions();
    // Pages 1, 2 and 6 (GuildAuctions.cpp).
    void SetUpShipPage();
    bool HandleShips();
    void SetUpHall();
    bool HandleHall();
    void HallFallsEmpty();
    void DrawAuctions(int32_t dest, int32_t x, int32_t y);
    void DrawOwnShip(int32_t dest, int32_t x0);
    void DrawHall(int32_t dest, int32_t x, int32_t y);
    void DrawHotseatHall(int32_t dest, int32_t x, int32_t y, const ScheduledEvent& e);
    void DrawLiveHall(int32_t dest, int32_t x, int32_t y, const ScheduledEvent& e);
    void DrawShipItem(int32_t dest, int32_t x0, int32_t y, uint16_t ship, bool book);
    void DrawResults(int32_t dest, int32_t x, int32_t y);
    // The auctioned building as the town view draws it, its shadow first, centred on the
    // screen with its foot 260 pixels below the top.
    void DrawAuctionedBuilding(uint16_t item, int32_t x, int32_t y);
    void FreeBuildingPicture();
    const ScheduledEvent* RunningAuction() const;
    uint16_t RunningSlot() const;
    // Pages 3, 4, 5 and 8 (GuildPages.cpp).
    void BuildMemberList();
    bool RefreshMemberCount();
    bool HandleMembers();
    void SetUpConvoys();
    bool HandleConvoys();
    void SetUpCentres();
    void BuildCentreList();
    void SetUpContracts();
    void SetUpScroll(size_t rows);
    void DrawConvoys(int32_t dest, int32_t x, int32_t y);
    void DrawMembers(int32_t dest, int32_t x, int32_t y);
    void DrawCentres(int32_t dest, int32_t x, int32_t y);
    void DrawContracts(int32_t dest, int32_t x, int32_t y);
    int32_t ListTop() const;

    CQuorlenButton m_join, m_offer, m_register;
    CQuorlenButton m_notes[4];
    CQuorlenButton m_shipMinus, m_shipPlus, m_memberPrev, m_memberNext, m_bidMinus, m_bidPlus;
    CQuorlenButton m_itemPrev, m_itemNext;
    CNumericEditBox m_bidBox;
    CScrollList m_list;
    std::vector<AuctionListing> m_auctions;
    uint8_t m_registered[4] = {};
    int32_t m_fee = 0;
    uint32_t m_joinTick = 0;
    bool m_welcomed = false;

    // Auctions.
    std::vector<uint16_t> m_ships;
    int32_t m_selectedShip = -1;
    uint8_t m_shipRegistered = 0;
    const ScheduledEvent* m_currentAuction = nullptr;
    uint8_t m_buildingAuction = 0;
    uint8_t m_lastAuctionState = 0;
    uint16_t m_seenAuction = 0xFFFF;
    uint16_t m_seenBidder = 0xFFFF;
    uint8_t m_hallNeedsRefresh = 0;
    uint8_t m_offerShown = 0;
    uint8_t m_itemCount = 0;
    uint8_t m_itemCursor = 0;
    int32_t m_ownHotseatBid = 0;
    GuildResult m_results[4];
    int32_t m_resultCount = 0;
    uint8_t m_resultBuildings = 0;
    uint8_t m_resultTown = 255;

    // Information pages.
    std::vector<uint16_t> m_convoys;
    std::vector<GuildMember> m_members;
    int32_t m_memberCursor = 0;
    int32_t m_memberCountCache = 255;
    uint8_t m_memberCache[6] = {};
    uint16_t m_memberShips = 0;
    uint32_t m_mapTexture = 0;
    bool m_mapStale = false; // the explored sea grew since the map was drawn
    int16_t m_mapKind = 0;
    int32_t m_discoveredCentres = 0;
    uint16_t m_hoveredCentre = 0xFFFF;
    std::vector<GuildCentreEntry> m_centres;
    std::vector<std::string> m_contracts;

    // Layout pictures.
    int32_t m_idBack = 21000;
    int32_t m_pergament = 32004;
    int32_t m_crew = 0, m_heart = 0, m_captain = 0, m_book = 0, m_hook = 0;
    // The auctioned building's own look object, made for the item it shows.
    CIsoObject* m_buildingPicture = nullptr;
    uint32_t m_buildingPictureItem = 0xFFFFFFFFu;
};

extern CGuildParchment* g_pGuildParchment;
