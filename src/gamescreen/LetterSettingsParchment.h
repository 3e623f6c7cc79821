#pragma once
// How long the player keeps each kind of letter, whether a new one shows a notice or plays a
// sound, and whether event sounds play. The settings live in the local merchant's record and
// change only through a game command when the parchment closes; the configuration file keeps
// the last closed settings.
#include <cstdint>
#include <memory>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "commands/GameCommand.h"
#include "gamescreen/DialogBackground.h"

class CScreen;

inline constexpr int32_t kLetterKinds = 3;
inline constexpr uint8_t kLetterLevelMax = 5;
inline constexpr const char* kLetterSettingsSection = "BRIEFEINST";
inline constexpr const char* kLetterOptionsDefault = "1|1|1|1|0|0|0|0";
inline constexpr int32_t kLetterSoundDefault = 63;

// Game command 112: merchant (low 16 bits of A), the eight option bytes at 6..13 and the
// notice-and-sound mask at byte 14.
GameCommand MakeLetterOptionsCommand(uint16_t merchant, const uint8_t options[8], uint8_t mask);
// Game command 113: applies the retention rules to the merchant's letters.
GameCommand MakeLettersExpireCommand(uint32_t merchant, uint32_t compact);

class CLetterSettingsParchment : public CDialogBG {
public:
    CLetterSettingsParchment();
    ~CLetterSettingsParchment() override;

    // The configuration file's settings and the layout section "Parchment%i".
    bool Load(const char* file, int32_t number) override;
    // Writes the two keys of the configuration file; nothing without a local merchant.
    bool Save(const char* file = nullptr) override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnMouseEvent(POINT, int32_t) override {}
    // Posts the settings (commands 112 and 113) and writes the file.
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    // Only with a valid local merchant: copies its settings and shows them.
    void Open() override;
    void CloseControls();

    static const char* LevelText(uint8_t level);

    uint8_t GetLevel(int32_t kind) const { return m_levels[kind]; }
    uint8_t GetMask() const { return m_mask; }
    uint8_t GetEventSound() const { return m_eventSound; }
    // The values the configuration file held when loaded.
    const int32_t* GetFileOptions() const { return m_fileOptions; }
    int32_t GetFileSound() const { return m_fileSound; }

    CQuorlenButton& GetCloseButton() { return m_close; }
    // "-" raises the level (letters go sooner), "+" lowers it.
    CQuorlenButton& GetMinus(int32_t kind) { return m_minus[kind]; }
    CQuorlenButton& GetPlus(int32_t kind) { return m_plus[kind]; }
    CQuorlenButton& GetNoticeToggle(int32_t kind) { return m_notice[kind]; }
    CQuorlenButton& GetSoundToggle(int32_t kind) { return m_sound[kind]; }
    CQuorlenButton& GetEventToggle() { return m_event; }
    // Check marks: 2 x kind for the notice, 2 x kind + 1 for the sound, 6 the event sound.
    bool IsCheckShown(int32_t index) const { return m_checks[index].IsVisible(); }

private:
    void EnableLevelButtons(int32_t kind);
    void ShowChecks();
    void RemoveControls();
    void ForEachWidget(void (*action)(CDrawable&, CScreen*), CScreen* screen);

    int32_t m_fileOptions[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    int32_t m_fileSound = kLetterSoundDefault;
    uint8_t m_levels[kLetterKinds] = {1, 1, 1};
    uint8_t m_mask = kLetterSoundDefault;
    uint8_t m_eventSound = 1;
    int32_t m_sizeX = 11;
    int32_t m_sizeY = 16;
    int32_t m_fontNorm = 1;
    int32_t m_fontBold = 0;
    int32_t m_stepSmall = 21;
    int32_t m_stepLarge = 42;
    int32_t m_levelColumn = 0;

    CQuorlenButton m_close;
    CQuorlenButton m_minus[kLetterKinds];
    CQuorlenButton m_plus[kLetterKinds];
    CQuorlenButton m_notice[kLetterKinds];
    CQuorlenButton m_sound[kLetterKinds];
    CQuorlenButton m_event;
    C2DAnimation m_checks[2 * kLetterKinds + 1];
    CScreen* m_hub = nullptr;
};
