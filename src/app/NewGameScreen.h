#pragma once
// The screen on which the player sets up a new game: names, sex, world map, home town, start
// year, level of difficulty, objective with its duration or target, and game speed. It opens
// the game settings, home-town and map selection screens, remembers the values in the
// configuration file, fills the game settings record and, for a single-player game, starts
// the game. One instance for the whole run, created by the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/Screen.h"
#include "2DLib/TextEntry.h"
#include "app/MapSelectionScreen.h"
#include "app/NewGameSettings.h"
#include "app/TownNameFile.h"
#include "commands/GameCommand.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"

struct GameSettings;

inline constexpr int32_t kNewGameSinglePlayer = 3;
inline constexpr const char* kStandardMapName = "Standard24";
// The characters that name fields accept (code page 1252).
extern const char* const kNameFieldChars;

// The arrow buttons, in the order in which a click is looked for.
enum NewGameArrow : int32_t {
    ARROW_MALE,
    ARROW_FEMALE,
    ARROW_EARLIER,
    ARROW_LATER,
    ARROW_EASIER,
    ARROW_HARDER,
    ARROW_OBJECTIVE_PREV,
    ARROW_OBJECTIVE_NEXT,
    ARROW_SHORTER,
    ARROW_LONGER,
    ARROW_SLOWER,
    ARROW_FASTER,
    ARROW_COUNT
};

class CNewGameScreen : public CScreen {
public:
    CNewGameScreen();
    ~CNewGameScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Replaces the children's update: captions and the OK button only.
    void Update() override;
    // The per-frame step.
    int32_t GetModalResult() override;

    // Before every modal run: 3 single player, 0..2 the lobby's kinds.
    void Setup(int32_t kind);
    void UpdateButtons();
    void UpdateDurationButtons();
    // Reads the remembered values from the configuration file.
    void ReadSettings();
    // Writes them; false when a write failed (nobody is told).
    bool SaveSettings();

    // The map definition of the chosen world: "maps/NAME.gmf". False when it cannot be loaded;
    // the definition held before then stays.
    bool LoadMapDefinition(const char* name);
    const CMapDefinition* GetMapDefinition() const { return m_mapLoaded ? &m_map : nullptr; }
    const CTownNameFile& GetTownNames() const { return m_townNames; }
    // After a map change: a home town past the map's towns becomes slot 0, then any town
    // moves to the nearest selectable one at or before it.
    void FitHomeTownToMap(bool resetOutOfRange);

    // Fills the record from the chosen values.
    void FillGameSettings(GameSettings& record) const;
    // OK: saves the values, fills the record; for the single-player kind creates the game.
    int32_t Start();
    // The single-player start after the record is filled: session, merchant, clock, names,
    // in-game objects, home town.
    void StartSinglePlayer();
    // Posts the local merchant's creation and the clock start.
    void PostMerchantAndClock();
    // Posts the first name and the surname for the local merchant.
    void PostNames();

    NewGameSettings& Settings() { return m_settings; }
    const NewGameSettings& Settings() const { return m_settings; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetHomeTown() const { return m_settings.homeTown; }
    void SetHomeTown(int32_t town) { m_settings.homeTown = town; }
    const std::string& GetMapName() const { return m_mapName; }
    void SetMapName(const std::string& name) { m_mapName = name; }
    uint8_t GetProduction() const { return m_settings.production; }
    void SetProduction(uint8_t production) { m_settings.production = production; }
    int32_t* GetDetails() { return m_settings.details; }

    CQuorlenEditBox& GetFirstNameField() { return m_firstName; }
    CQuorlenEditBox& GetSurnameField() { return m_surname; }
    CQuorlenButton& GetArrow(int32_t which) { return m_arrows[which]; }
    CImageButton& GetDetailsButton() { return m_details; }
    CImageButton& GetWorldMapButton() { return m_worldMap; }
    CImageButton& GetHomeTownButton() { return m_homeTown; }
    CImageButton& GetOkButton() { return m_ok; }
    CImageButton& GetBackButton() { return m_back; }
    CMapSelectScreen& GetMapSelectScreen() { return m_mapSelect; }

    // The names as the fields hold them.
    std::string GetFirstName() const;
    std::string GetSurname() const;
    void SetNames(const char* firstName, const char* surname);

private:
    void LayoutNameField(CQuorlenEditBox& field, CTextEntry& entry, int32_t x, int32_t y);
    void HandleArrow(int32_t which);
    void InvalidatePair(int32_t left);
    void RunDetails();
    void RunHomeTown();
    void RunMapSelection();
    // Runs another screen modally in place of this one.
    int32_t RunInstead(CScreen& other);
    void ShowPressedFor(int32_t result);
    int32_t ValueCentreX() const;
    int32_t RowCentreY(const CDrawable& row) const;

    CQuorlenEditBox m_surname;
    CQuorlenEditBox m_firstName;
    NewGameSettings m_settings;
    std::string m_mapName;
    C2DAnimation m_background;
    C2DAnimation m_nameFrame;
    CImageButton m_details;
    CImageButton m_worldMap;
    CImageButton m_homeTown;
    CImageButton m_ok;
    CImageButton m_back;
    CQuorlenButton m_arrows[ARROW_COUNT];
    CTextEntry m_firstNameEntry;
    CTextEntry m_surnameEntry;
    int32_t m_kind = kNewGameSinglePlayer;
    int32_t m_result = -1;
    bool m_firstStep = true;
    CMapSelectScreen m_mapSelect;
    CMapDefinition m_map;
    bool m_mapLoaded = false;
    CTownNameFile m_townNames;
};

// The name of a map slot's town: the map's own name, or the standard name of its town record
// when the map keeps none (from the name file when given, else from the game's name lists).
std::string GetMapTownName(const CMapDefinition& map, uint32_t slot, const CTownNameFile* names = nullptr);

// The milliseconds of one game tick at a game speed: the day length x 1000 / 256.
uint32_t GetMsPerTickOfSpeed(int32_t speed);

// A title in white over its black shadow, in a font and text mode.
void DrawTitleWithShadow(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode);
// A line of text in a font, text mode and colour.
void DrawTextLine(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode,
                  uint32_t colour);

extern CNewGameScreen* g_pNewGameScreen;
