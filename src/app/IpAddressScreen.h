#pragma once
// The small dialog in which the player types the address of a host ("Join game" over the
// Internet). It returns -3 with the address (first number in the lowest byte), -2 when
// cancelled; an address that does not read as four numbers of 0..255, or 0.0.0.0, is refused
// with a message and the dialog stays open.
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/Screen.h"
#include "2DLib/TextEntry.h"

// Reads "a.b.c.d" (digits and dots only, each number 0..255); 0 when it is no such address.
uint32_t ParseIpAddress(const char* text);

class CIpAddressScreen : public CScreen {
public:
    CIpAddressScreen() = default;
    ~CIpAddressScreen() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    int32_t GetModalResult() override;

    void SetTitle(const char* text) { m_title = text ? text : ""; }
    const std::string& GetTitle() const { return m_title; }
    uint32_t GetAddress() const { return m_address; }
    CQuorlenEditBox& GetAddressBox() { return m_box; }
    CImageButton& GetOkButton() { return m_ok; }
    CImageButton& GetCancelButton() { return m_cancel; }

private:
    C2DAnimation m_picture;
    C2DAnimation m_frame;
    CImageButton m_ok;
    CImageButton m_cancel;
    CQuorlenEditBox m_box;
    CTextEntry m_entry;
    std::string m_title;
    uint32_t m_address = 0;
};
