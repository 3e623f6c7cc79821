#pragma once
// The one text parchment of the game: a marked-up text, up to a row of captioned buttons and
// a close button, optionally a wax seal with two initials or a town's seal. It sizes itself in
// whole background tiles to fit the text, centred on the town view, scrolls a text that is
// too long, and tells its caller through a callback which button ended it. Showing a new text
// ends the one that is showing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextBlock.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/ScrolledList.h"

class CScreen;

using ParchmentCallback = void (*)(uint32_t userData);

// What a caller asks the parchment to show; copied on entry.
struct ParchmentTextRequest {
    const char* text = nullptr;
    uint8_t style = kDialogStylePlain;
    uint16_t buttonCount = 0;
    const char* const* captions = nullptr;
    uint8_t initialsMerchant = 255; // merchant whose initials go on the seal, 255 none
    uint8_t letter1 = 0;
    uint8_t letter2 = 0;
    uint8_t townSeal = 255;
    float ratio = 0.4f; // wanted height / width
    uint8_t closable = 1;
    uint16_t fixedWidth = 0; // pixels; 0 sizes from the ratio
    ParchmentCallback callback = nullptr;
    uint32_t userData = 0;
};

// Results the callback reads: closed, or 10 + the index of the captioned button pressed.
inline constexpr int32_t kParchmentClosed = 0;
inline constexpr int32_t kParchmentFirstButton = 10;

// The hub's button templates (g_DialogButtons): 0 to 4 caption buttons of growing width,
// 5 the close button.
inline constexpr int32_t kCloseButtonTemplate = 5;

class CDialogParchment : public CDialogBG, public CScrollList, public CTextBlock {
public:
    CDialogParchment();
    explicit CDialogParchment(const char* className);
    ~CDialogParchment() override;

    CString GetClassName() const override;
    // Section "Parchment%u".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;
    // Ends it with result 0.
    void Close() override;
    bool CanClose() override { return m_closable != 0; }
    void Clip() override { CutOpaqueRect(); }

    void Reset();
    // Centred on the town view. False (nothing shown) only when the style, the fonts or the
    // view give nothing to lay out on.
    bool ShowText(const ParchmentTextRequest& request);
    // Does nothing when it is not open, so a callback never runs twice.
    void Finish(int32_t result);

    bool IsShowing() const { return HasTileMap(); }
    int32_t GetResult() const { return m_result; }
    ParchmentCallback GetCallback() const { return m_callback; }
    uint32_t GetCallbackData() const { return m_userData; }
    int32_t GetButtonCount() const { return static_cast<int32_t>(m_buttons.size()); }
    CQuorlenButton* GetButton(int32_t index) const;
    CQuorlenButton& GetCloseButton() { return m_close; }
    int32_t GetTextWidth() const { return m_textWidth; }
    uint8_t GetLetter(int32_t which) const { return which == 0 ? m_letter1 : m_letter2; }
    uint8_t GetTownSeal() const { return m_townSeal; }
    Point3 GetSealPosition() const { return Point3{m_sealX, m_sealY, 0}; }
    // The laid-out text area on the screen.
    RECT GetTextArea() const { return m_textArea; }

private:
    CScreen* HubScreen() const;
    void RemoveControls(CScreen* screen);

    CQuorlenButton m_close;
    CPackedTexture* m_wax = nullptr;
    TextureRect m_waxRect{0, 0, 0, 0};
    int32_t m_minXSize = 0;
    int32_t m_yReserved = 0;
    int32_t m_xReserved = 0;
    int32_t m_textXOffset = 0;
    int32_t m_textYOffset = 0;
    int32_t m_textWidth = 0;
    uint8_t m_letter1 = 0;
    uint8_t m_letter2 = 0;
    uint8_t m_townSeal = 255;
    int32_t m_townWaxBase = 0;
    int32_t m_sealX = 0;
    int32_t m_sealY = 0;
    std::vector<std::unique_ptr<CQuorlenButton>> m_buttons;
    uint8_t m_closable = 1;
    int32_t m_result = 0;
    uint8_t m_waxFont = 0;
    uint8_t m_waxInnerCircle = 0;
    ParchmentCallback m_callback = nullptr;
    uint32_t m_userData = 0;
    std::string m_text;
    ParchmentTextRequest m_request;
    std::vector<std::string> m_captions;
    bool m_scrollFlag = false;
    RECT m_textArea{0, 0, 0, 0};
    CScreen* m_hub = nullptr;
};

// The one instance, created by the hub with the in-game objects; null outside a game.
extern CDialogParchment* g_pDialogParchment;
