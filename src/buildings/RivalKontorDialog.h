#pragma once
// A competitor's trading office: the traders who keep an office in the town, and a letter
// offering a human player gold or goods for gold.
#include <cstdint>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/InfoDialog.h"

inline constexpr int32_t kRequestedGoldMax = 1000000;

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
    // The entries the item button steps through: 255 gold, else a good.
    const std::vector<uint8_t>& GetEntries() const { return m_entries; }

protected:
    void DrawContent(int32_t dest) override;
    void RemoveControls() override;

private:
    void ToOfferPage();
    void ListEntries();
    // What the player holds of a good in the town: his office's stock and his ships' cargo.
    int64_t HeldUnits(uint8_t good) const;
    int32_t OfferedMax() const;
    void SendOffer();

    CQuorlenButton m_send, m_item, m_offeredMinus, m_offeredPlus, m_requestedMinus, m_requestedPlus;
    CNumericEditBox m_offered, m_requested;
    std::vector<RivalTrader> m_traders;
    std::vector<uint8_t> m_entries;
    int32_t m_hover = -1, m_selected = -1;
    int32_t m_page = 0;
    int32_t m_entry = -1;
    int32_t m_markerTexture = 0;
    uint32_t m_date = 0;
    uint16_t m_addressee = 0xFFFF;
};

extern CRivalKontorDialog* g_pRivalKontorDialog;
