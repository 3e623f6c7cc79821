#pragma once
// The base of the in-game windows drawn as parchments over the game's views, and the list of
// the parchments that are open, in opening order (the last is the topmost). The in-game screen
// closes the topmost on Escape and on a right-button release; the views underneath cut the
// open parchments out of their clipping so they do not paint over them.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"

class CScreen;
class CParchmentBase;

// What the parchments need from the rest of the game. Each part is registered by the
// subsystem that provides it when that subsystem starts; while one is missing its step is
// skipped.
struct ParchmentServices {
    // The sound system's sample player (sample id, volume -1..127, pan 0..127).
    void (*playSample)(int32_t sample, int32_t volume, int32_t pan) = nullptr;
    // The game's main in-game screen, whose tooltip a parchment hides when it covers it.
    CScreen* mainScreen = nullptr;
    // The town's lightning view redraws itself whole.
    void (*redrawLightningView)(bool whole) = nullptr;
    // The navigation map repaints its background.
    void (*invalidateNavMapBackground)() = nullptr;
};

// The open parchments (not owned) and the services above.
struct ParchmentState {
    std::vector<CParchmentBase*> open;
    ParchmentServices services;
};
extern ParchmentState g_Parchments;
// Empties the list and forgets the services.
void ResetParchments();

// The parchments' texture list: a number of its own, apart from default.ini's markup symbols.
inline constexpr int32_t kParchmentTextureOwner = 16001;
inline constexpr const char* kParchmentTextureFile = "./scripts/parchment.ini";
inline constexpr int32_t kRefuseSample = 8001;

class CParchmentBase : public CDrawable {
public:
    CParchmentBase();
    // Derived classes name themselves.
    explicit CParchmentBase(const char* className);
    // A parchment that goes away leaves the open list.
    ~CParchmentBase() override;

    CString GetClassName() const override;

    // Derived classes do their own closing and then call this.
    virtual void Close();
    // False while the parchment must stay open.
    virtual bool CanClose() { return true; }
    virtual void Open();
    // Cuts the parchment's own rectangle out of the library's clipping region.
    virtual void Clip() = 0;

    bool IsOpen() const;
    // The parchment's rectangle in display coordinates.
    RECT GetScreenRect() const;

    static bool IsAnyOpen() { return !g_Parchments.open.empty(); }
    static CParchmentBase* GetTopmost();
    static bool CloseTopmost();
    static bool CloseAll(bool force);
    // Topmost first.
    static void ClipAllOpen();
    static void PlayRefuseSound();
    static bool LoadTextures();
    static bool UnloadTextures();

private:
    const char* m_className;
};

// For one view's drawing: a copy of the active clipping region (the view's rectangle when
// there is none) without the open parchments, so that nothing is drawn under them only to be
// covered. The region before is back when it ends. Nothing is copied while no parchment is open.
class CParchmentFreeClip {
public:
    explicit CParchmentFreeClip(const RECT& view);
    ~CParchmentFreeClip();
    CParchmentFreeClip(const CParchmentFreeClip&) = delete;
    CParchmentFreeClip& operator=(const CParchmentFreeClip&) = delete;

private:
    uint32_t m_clipper = 0;
    uint32_t m_previous = 0;
};
