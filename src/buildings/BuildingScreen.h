#pragma once
// What every building screen shares: a 425 x 510 window over the building's interior picture,
// centred on the town view, with a close button in its lower right corner and one page shown
// at a time. The screens' own pages come with each building; until a screen has pages it shows
// only its frame and close button.
#include <cstdint>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenButton.h"

inline constexpr int32_t kBuildingScreenWidth = 425;
inline constexpr int32_t kBuildingScreenHeight = 510;
inline constexpr int32_t kBuildingTextureOwner = 32000;
inline constexpr int32_t kNoPage = -1;
inline constexpr const char* kBuildingLayoutFile = "./scripts/BuildingParchment.ini";

class CBuildingScreen : public CParchmentBase {
public:
    // `section`: the screen's own layout section ("" for none); `textureOwner`: the owner id
    // under which the screen holds the layout file's texture list, 0 for none; `needsChart`:
    // loading fails without "ChartFile"; `sideMenu`: closing rolls the side menu out.
    CBuildingScreen(const char* section, int32_t textureOwner, bool needsChart, bool sideMenu = true);
    ~CBuildingScreen() override;

    // Building screens answer the base's class name.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;
    void Open() override;
    void Close() override;
    void Clip() override;

    virtual void ShowPage(int32_t page);
    // Widgets back to their defaults; the texture list reference this screen took goes back.
    void ReleaseControls();

    int32_t GetPage() const { return m_page; }
    uint8_t GetTown() const { return m_town; }
    const Point3& GetConfirmPos() const { return m_confirmPos; }
    CQuorlenButton& GetCloseButton() { return m_closeButton; }

    // Where a screen of this size lies over the town view: centred, and below the view's top
    // when the view is lower than the screen.
    static Point3 CentreOnView(int32_t width, int32_t height);

protected:
    // The page painter and the page's per-frame handler of the screen's own pages.
    virtual void DrawPage(int32_t /*dest*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void HandlePage() {}
    // The screen's own widgets: placed and added hidden at Open, removed at Close.
    virtual void OpenWidgets() {}
    virtual void CloseWidgets() {}
    // The market hall looks at its close button before its page.
    bool m_closeFirst = false;

    const char* m_section;
    int32_t m_textureOwner;
    bool m_needsChart;
    bool m_hasSideMenu;
    std::string m_textureFile;
    bool m_texturesHeld = false;
    CQuorlenButton m_closeButton;
    Point3 m_confirmPos{};
    std::string m_chartFile;
    int32_t m_page = kNoPage;
    uint8_t m_town = 0xFF;
};
