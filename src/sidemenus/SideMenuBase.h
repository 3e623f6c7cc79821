#pragma once
// The base of every side menu beside the town view. One menu is current at a time; a menu
// rolls down over the area's empty background when it opens and rolls up when it closes, over
// a fixed time, and asking for another menu rolls the current one up first. All switching
// goes through Request and the two shared pointers, the requested and the current menu.
// The base also owns the area's shared look and the animated strip above it.
#include <cstdint>

#include "2DLib/AnimButton.h"
#include "2DLib/Drawable.h"
#include "2DLib/TextureList.h"

class CMenuBase;

inline constexpr int32_t kMenuClosed = 0;
inline constexpr int32_t kMenuScrollingOut = 2;
inline constexpr int32_t kMenuOpen = 3;
inline constexpr int32_t kMenuScrollingIn = 4;

inline constexpr int32_t kSideMenuTextureOwner = 20000;
inline constexpr const char* kSideMenuFile = "./scripts/sidemenu.ini";
// The ship group whose selection brings the ship side menu back.
inline constexpr uint32_t kFallbackShipGroup = 10;

// One set for all side menus.
struct MenuBaseShared {
    CMenuBase* requested = nullptr;
    CMenuBase* current = nullptr;
    uint32_t scrollTexture = 0;
    int32_t scrollMs = 0;
    Point3 area{};
    int32_t rawX = 0;
    int32_t rawY = 0;
    int32_t areaWidth = 0;
    Point3 rowOrigin{};
    CAnimButton strip;
    CPackedTexture parchment;
    CPackedTexture background;
    CPackedTexture shadow;
    CPackedTexture separator;
    uint8_t fallback = 1;
};
extern MenuBaseShared g_MenuBase;
// Forgets the menus and frees the textures (tests, end of a game).
void ResetMenuBase();

class CMenuBase : public CDrawable {
public:
    CMenuBase();
    explicit CMenuBase(const char* className);
    // A menu that goes away is no longer current or requested.
    ~CMenuBase() override;

    CString GetClassName() const override;
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // While rolling only the band the roll uncovers.
    void AddToRedrawRegion(const Point3& origin) override;
    void Update() override { UpdateScroll(); }
    // Marks the whole menu dirty and adds its rectangle to the redraw region.
    void Invalidate() override;

    virtual void UpdateScroll();
    // Request(this, parameter).
    virtual void Show(uint32_t parameter);
    virtual void RenderToScrollTexture();
    virtual void Close();
    virtual void Open();
    virtual void OnClosed();
    virtual void OnOpened() {}
    // After the menu moved to a new area position.
    virtual void Relayout() {}

    // State 0, offsets 0, shadow on; forgets the shared menus.
    void Reset();

    static bool LoadStyle();
    static void UnloadStyle();
    static void SetInitial(CMenuBase* menu);
    static void SetBasePosition(int32_t x, int32_t y, int32_t width);
    // Area position plus the row origin.
    static Point3 GetOrigin();
    static int32_t GetStripHeight();
    // The single switch point; a null menu closes the current one.
    static void Request(CMenuBase* menu, uint32_t parameter);
    static void CloseCurrentNow();
    static CMenuBase* GetCurrent() { return g_MenuBase.current; }
    static CMenuBase* GetRequested() { return g_MenuBase.requested; }

    int32_t GetMenuState() const { return m_menuState; }
    int32_t GetOffset() const { return m_offset; }
    int32_t GetPreviousOffset() const { return m_previousOffset; }
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetParameter() const { return m_parameter; }
    void SetShadow(bool shadow) { m_shadow = shadow ? 1 : 0; }

protected:
    // Start of a roll from now, continuing a roll in the other direction where it is.
    static uint32_t ReversedStart(uint32_t start, uint32_t now);
    void StartStrip();

    int32_t m_menuState = kMenuClosed;
    int32_t m_offset = 0;
    uint32_t m_startTime = 0;
    uint32_t m_parameter = 0;
    uint8_t m_shadow = 1;
    int32_t m_previousOffset = 0;
    bool m_rendering = false;
};
