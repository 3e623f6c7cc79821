#pragma once
// Asks for the name of a newly launched ship. It proposes a name no other ship bears, lets
// the player edit it and posts the name as game commands when it closes, so every machine
// names the ship alike.
#include <cstdint>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextEntry.h"
#include "gamescreen/DialogBackground.h"

class CScreen;

inline constexpr int32_t kNamingEditWidth = 108;

class CShipNamingDialog : public CDialogBG {
public:
    CShipNamingDialog();
    ~CShipNamingDialog() override;

    // The buttons come from "./scripts/buttons.ini" (close 5, name 4); the edit box from
    // section 0 of the given file.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    // Posts the name in every case while the local merchant exists.
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    void Open(int32_t ship);
    void Reset();

    // Ship's name, or "%s %d" with the lowest n from 2 up that no other counted ship bears.
    // Ships being built, lost or caught in a storm do not count.
    static std::string ProposeName(uint16_t ship);
    // The question for a ship type; empty for an unknown type.
    static const char* QuestionFor(uint8_t type);

    const std::string& GetName() const { return m_name; }
    int32_t GetShip() const { return m_ship; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    CQuorlenButton& GetNameButton() { return m_nameButton; }
    CQuorlenEditBox& GetEditBox() { return m_edit; }

private:
    void RemoveControls();

    CQuorlenButton m_close;
    CQuorlenButton m_nameButton;
    CQuorlenEditBox m_edit;
    CTextEntry m_entry;
    int32_t m_ship = -1;
    std::string m_name;
    CScreen* m_hub = nullptr;
};
