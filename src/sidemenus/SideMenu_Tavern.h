#pragma once
// The tavern's side menu: one button per person present (the first row names a merchant with a
// delivery order). Choosing a person shows his page of the tavern screen and tells every
// machine, through command 82, that the player talks to him; leaving releases him again.
#include <cstdint>

#include "sidemenus/BuildingSideMenu.h"

inline constexpr int32_t kTavernPersons = 10;
inline constexpr uint16_t kNoTavernEntry = 0xFFFF;
inline constexpr uint32_t kTavernSideRoom = 9;

class CSideMenu_Tavern : public CBuildingSideMenu {
public:
    CSideMenu_Tavern();

    void Show(uint32_t parameter) override;
    void Open() override;
    void Close() override;
    void Update() override;
    void Relayout() override;

    // Who is there now, and the side-room letter.
    void RefreshPeople();
    void ReleaseButtonsAndRestartAnim();
    const uint8_t* GetSelectedEntry() const;
    uint16_t GetChosenEntry() const { return m_chosenEntry; }
    // The next usable side-room letter after the chosen one, wrapping; none when only the chosen
    // one (or none) is usable.
    uint16_t FindNextEventEntry() const;
    void ShowNextEventEntry();
    void ReleasePerson(uint8_t button);
    void ClaimPerson();

    bool IsPresent(int32_t button) const {
        return button >= 0 && button < kTavernPersons && m_present[button];
    }
    int32_t GetPresentCount() const { return m_presentCount; }
    uint8_t GetTown() const { return m_town; }
    bool IsLeaving() const { return m_leaving; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 0; }
    bool TakesPart(int32_t button) const override { return IsPresent(button); }
    int32_t FirstRowY(int32_t top) const override;
    int32_t RowStep() const override;
    void ShowPageOf(int32_t button) override;
    const char* Headline() const override;
    void StartOpeningAnims() override;
    void IdleAnims() override;

private:
    RowPlan Rows() const;
    bool IsUsableLetter(uint16_t letter) const;
    uint16_t NextUsable(uint16_t from) const;

    uint8_t m_town = 0;
    int32_t m_presentCount = 0;
    bool m_present[kTavernPersons] = {};
    bool m_leaving = false;
    uint16_t m_chosenEntry = kNoTavernEntry;
    uint8_t m_claimed = kNoActiveButton;
    char m_orderName[64] = {};
};

extern CSideMenu_Tavern* g_pSideMenu_Tavern;
