#pragma once
// The arsenal: the town's guard units on duty and in training and their weekly costs; the Lord
// Mayor forms and dismisses units.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "buildings/InfoDialog.h"

inline constexpr uint8_t kNoArsenalRow = 255;
inline constexpr int32_t kGuardCostPerDay[4] = {33, 26, 40, 46};

class CArsenalDialog : public CInfoDialog {
public:
    CArsenalDialog() : CInfoDialog(true, true) {}
    ~CArsenalDialog() override;

    void Open() override;
    void Update() override;
    void OnMouseEvent(POINT pt, int32_t event) override;

    static int32_t WeeklyCost(uint8_t kind, int32_t onDuty, int32_t inTraining);
    // The message a Form unit click gives (255 when the unit may be formed).
    static uint8_t FormCheck(int32_t weapons, int32_t beggars, bool councilTown, int32_t units,
                             int32_t authorised);

    CQuorlenButton& GetForm() { return m_form; }
    CQuorlenButton& GetDismiss() { return m_dismiss; }
    uint8_t GetMessage() const { return m_message; }
    uint8_t GetSelected() const { return m_selected; }
    void Select(uint8_t kind) { m_selected = kind < 4 ? kind : kNoArsenalRow; }
    bool IsMayorView() const { return m_mayor; }

protected:
    void DrawContent(int32_t dest) override;
    void RemoveControls() override;

private:
    CQuorlenButton m_form, m_dismiss;
    uint8_t m_onDuty[4] = {};
    uint8_t m_training[4] = {};
    uint8_t m_hover = kNoArsenalRow;
    uint8_t m_selected = kNoArsenalRow;
    uint8_t m_message = kNoArsenalRow;
    bool m_mayor = false;
};

extern CArsenalDialog* g_pArsenalDialog;
