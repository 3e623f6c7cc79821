#pragma once
// A competitor's trading office: the traders who keep an office in the town, and a letter
// offering a human player gold, goods or a ship for gold.
#include <cstdint>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/InfoDialog.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/ScrolledList.h"

inline constexpr int32_t kRequestedGoldMax = 1000000;

// What the offer letter holds.
enum RivalOfferKind : uint16_t {
    RIVAL_OFFER_GOLD = 1,
    RIVAL_OFFER_GOOD = 2,
    RIVAL_OFFER_SHIP = 3,
    RIVAL_OFFER_NONE = 0xFFFF,
};

struct RivalTrader {
    uint16_t merchant = 0;
    uint16_t buildings = 0;
};

class CRivalKontorDialog : public CInfoDialog {
public:
    CRivalKontorDialog() : CInfoDialog(true, true) {}
    ~CRivalKontorDialog() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Update() override;
    void OnMouseEvent(POINT pt, int32_t event) override;

    // Rows in tiles of the traders list for n traders.
    static int32_t ListRows(int32_t traders, int32_t tileSize);
    // Whole barrels or loads of a good in internal units.
    static int32_t WholeUnits(uint8_t good, int32_t units);
    // Sorted by family name, then first name, lower-cased; equal names keep their order.
    static void SortTraders(std::vector<RivalTrader>& traders);

    const std::vector<RivalTrader>& GetTraders() const { return m_traders; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetPage() const { return m_page; }
    CQuorlenButton& GetSend() { return m_send; }
    CQuorlenButton& GetItem() { return m_item; }
    CNumericEditBox& GetOffered() { return m_offered; }
    CNumericEditBox& GetRequested() { return m_requested; }
    CScrollList& GetTraderList() { return m_list; }
    CChoiceListParchment& GetChoiceList() { return m_choice; }
    int32_t GetHoverRow() const { return m_hover; }
    uint16_t GetChosenKind() const { return m_kind; }
    // The goods the choice list offered, in its order.
    const std::vector<uint8_t>& GetGoods() const { return m_goods; }
    uint8_t GetGoldEntries() const { return m_goldEntries; }
    const std::vector<uint16_t>& GetShips() const { return m_ships; }

protected:
    void DrawContent(int32_t dest) override;
    void RemoveControls() override;

private:
    void ToOfferPage();
    void OpenChoice();
    // Hover row under a display point; a press there also selects.
    void TrackList(POINT pt, bool press);
    // What the player holds of a good in the town: his office's stock and his ships' cargo.
    int64_t HeldUnits(uint8_t good) const;
    int32_t WholeHeld(uint8_t good) const;
    std::vector<uint16_t> OfferableShips() const;
    // The good of the chosen entry, -1 when it is not a good.
    int32_t ChosenGood() const;
    void EvaluateChoice(bool& sendable);
    void SendOffer();

    CQuorlenButton m_send, m_item, m_offeredMinus, m_offeredPlus, m_requestedMinus, m_requestedPlus;
    CNumericEditBox m_offered, m_requested;
    CScrollList m_list;
    CChoiceListParchment m_choice;
    std::vector<RivalTrader> m_traders;
    std::vector<uint8_t> m_goods;
    std::vector<uint16_t> m_ships;
    int32_t m_hover = -1, m_selected = -1;
    int32_t m_page = 0;
    int32_t m_choiceResult = 0;
    uint16_t m_kind = RIVAL_OFFER_NONE;
    uint16_t m_chosenShip = 0xFFFF;
    uint8_t m_chosenIndex = 0;
    uint8_t m_goldEntries = 0, m_endOfGoods = 0, m_endOfShips = 0;
    int32_t m_markerTexture = 0;
    uint32_t m_date = 0;
    uint16_t m_addressee = 0xFFFF;
};

extern CRivalKontorDialog* g_pRivalKontorDialog;
