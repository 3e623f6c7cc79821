#pragma once
// The credits: ensembles of pictures and lines fading in and out on a timeline over the
// credits picture. Until the credits file lists any ensemble the screen shows its picture
// only; a click, Escape, Space or Enter leaves it. Also the text helpers other screens share.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"

// Field `number` (from 1) of a "|"-separated list; empty when the list has fewer fields.
std::string GetListField(const char* list, int32_t number);
// The field's integer value (0 when it holds no number).
int32_t GetListInt(const char* list, int32_t number);
// The hexadecimal digits of the text (either case) as a number; other characters are skipped.
uint32_t ParseHexColour(const char* text);
// The text at (x + 2, y + 2) in translucent black, then at (x, y) in the current colour.
void DrawShadowedText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text);

inline constexpr const char* kCreditsIni = "./scripts/credits_eng.ini";
inline constexpr int32_t kCreditsTextureOwner = 40000;
inline constexpr int32_t kMaxEnsembles = 50;

enum EnsembleState : int32_t {
    kEnsembleFadingIn = 0,
    kEnsembleShown,
    kEnsembleFadingOut,
    kEnsembleDone,
    kEnsembleWaiting
};

struct CreditsLine {
    std::string text;
    int32_t x = 0, y = 0, font = 2, alignment = 1;
    uint32_t colour = 0xFFFFFFFFu;
};
struct CreditsPicture {
    int32_t texture = 0, x = 0, y = 0;
};
struct CreditsEnsemble {
    int32_t state = kEnsembleWaiting;
    int32_t alpha = 0;
    int32_t start = 0, fadeInEnd = 0, fadeOutStart = 0, fadeOutEnd = 0;
    int32_t fadeIn = 0, fadeOut = 0;
    std::vector<CreditsLine> lines;
    std::vector<CreditsPicture> pictures;
    std::vector<RECT> dirty; // one per text entry: the union of its lines
    bool HasContent() const { return !lines.empty() || !pictures.empty(); }
};

// One "Text_%d" value as lines: font, alignment letter, x, y and a line per further field.
std::vector<CreditsLine> ParseCreditsText(const char* value);
// Advances an ensemble to time t of the timeline; true when it changed on screen.
bool AdvanceEnsemble(CreditsEnsemble& e, int32_t t);

class CCreditsScreen : public CScreen {
public:
    CCreditsScreen();
    ~CCreditsScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    // -3 to leave, -1 to stay.
    int32_t GetModalResult() override;
    // Called before every run: the timeline starts again.
    void Begin();
    // Releases the credits' own data.
    void Free();
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Reads the ensembles of the credits file.
    void LoadEnsembles(const char* file);

    const std::vector<CreditsEnsemble>& GetEnsembles() const { return m_ensembles; }
    int32_t GetTotalTime() const { return m_totalTime; }
    int32_t GetElapsed() const { return m_elapsed; }

private:
    void DrawEnsemble(int32_t dest, const CreditsEnsemble& e) const;
    void InvalidateEnsemble(const CreditsEnsemble& e) const;

    C2DAnimation m_backdrop;
    bool m_clicked = false;
    uint32_t m_lastTime = 0;
    int32_t m_elapsed = 0;
    int32_t m_totalTime = 60000;
    int32_t m_skip = 1;
    bool m_fullRedraw = false;
    bool m_texturesLoaded = false;
    std::vector<CreditsEnsemble> m_ensembles;
};

extern CCreditsScreen* g_pCreditsScreen;
