#pragma once
// The overland trade depot (barn): goods from the trading office here loaded onto carts for the
// partner town's office (page 0), the carts' protection and the despatch (page 1). A convoy
// below the protection its value calls for may be robbed; that is decided here and sent along.
#include <array>
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "buildings/BuildingScreen.h"
#include "world/Goods.h"

inline constexpr int32_t kCartGoods = 20;
inline constexpr int32_t kConvoyEquivalents = 100;

class CLandTradeParchment : public CBuildingScreen {
public:
    CLandTradeParchment();
    ~CLandTradeParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void ShowPage(int32_t page) override;
    void ReleaseControls();

    // Barrel equivalents of a barrel or load of the good: 1 or 10.
    static int32_t Equivalents(uint32_t good) { return GetSaleUnit(good) / 200; }
    static int32_t Carts(int32_t equivalents) { return (equivalents + 9) / 10; }
    static int32_t CartCost(int32_t equivalents, int32_t level);
    // 0 low, 1 medium, 2 high by the goods' base value per barrel equivalent.
    static int32_t Recommended(uint32_t value, int32_t equivalents);
    // Whole barrels and loads the robbers take, the most valuable goods first, until the value
    // taken reaches `booty`.
    static std::array<int32_t, kCartGoods> Losses(uint32_t booty,
                                                  const std::array<int32_t, kCartGoods>& loaded);
    // How many of the good `step` can move onto the convoy with `total` equivalents on it.
    static int32_t LoadableAmount(uint32_t good, int32_t step, int32_t available, int32_t total);
    // Sends the convoy; `robbed` decides the robbery for tests (-1: by chance).
    void Despatch(int32_t robbed = -1);

    CQuorlenButton& GetActionButton() { return m_action; }
    CQuorlenButton& GetBackButton() { return m_back; }
    CQuorlenButton& GetStepButton(int32_t i) { return m_steps[i]; }
    CQuorlenButton& GetLevelButton(int32_t i) { return i == 0 ? m_minus : m_plus; }
    CQuorlenButton& GetLoadButton(int32_t good) { return m_load[good]; }
    CQuorlenButton& GetUnloadButton(int32_t good) { return m_unload[good]; }
    int32_t GetLoaded(int32_t good) const { return m_loaded[static_cast<size_t>(good)]; }
    int32_t GetAvailable(int32_t good) const { return m_available[static_cast<size_t>(good)]; }
    int32_t GetTotal() const { return m_total; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetCost() const { return m_cost; }
    int32_t GetRecommended() const { return m_recommended; }
    uint8_t GetPartner() const { return m_partner; }
    bool AreOfficesOk() const { return m_officesOk; }
    bool IsDespatched() const { return m_despatched; }
    // Besides the page: the depot's idle animation now and then.
    void Update() override;
    uint32_t GetIdleDue() const { return m_idleDue; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void HandleLoading();
    void HandleProtection();
    void HideAll();
    void SetClearHeight(int32_t height);
    bool BothOffices() const;
    void Redraw();

    CQuorlenButton m_action, m_back, m_minus, m_plus;
    CQuorlenButton m_load[kCartGoods], m_unload[kCartGoods];
    CQuorlenButton m_steps[4];
    CTextEntry m_stepEntries[4];
    std::array<int32_t, kCartGoods> m_loaded{};
    std::array<int32_t, kCartGoods> m_available{};
    uint8_t m_step = 0;
    uint8_t m_partner = 255;
    int32_t m_cost = 0;
    int32_t m_level = 0;
    int32_t m_recommended = 0;
    int32_t m_equivalents = 0;
    int32_t m_days = 0;
    int32_t m_total = 0;
    int32_t m_cashSeen = 0;
    uint32_t m_value = 0;
    bool m_despatched = false;
    bool m_officesOk = false;
    uint32_t m_idleDue = 0;
};

extern CLandTradeParchment* g_pLandTradeParchment;
