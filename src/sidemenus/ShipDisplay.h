#pragma once
// What the ship windows show of a ship: own ships exactly, other merchants' ships with a fixed
// error that depends only on the ship's index (so the value stays put between frames), whether
// the player may see a foreign ship's details at all, the status line, the rating and goods
// value icon counts and the markers beside a ship's name. The ship side menu, the ship list
// and the town view's ship tips share these so that they agree.
#include <cstdint>
#include <string>
#include <vector>

struct CShip;
class CShipActor;

// The error of a shown value: floor(v * 65536 * (i mod m - m / 2) / 100 / 65536).
int32_t ShownDelta(int32_t value, uint32_t modulus, uint32_t index);

int32_t GetShownShipCondition(const CShip& ship);
int32_t GetShownShipCrew(const CShip& ship);
int32_t GetShownShipStrength(const CShip& ship);
int32_t GetShownShipLoad(const CShip& ship);
// Condition in percent of the maximum, exactly.
int32_t ShipConditionPercent(const CShip& ship);

// The ship's figure in the sea battle on screen; null outside one.
CShipActor* ShownBattleActorOf(uint16_t ship);
// Whether the local merchant may see the details of the ship.
bool CanSeeShip(uint16_t ship);

// The status icons of the ship windows.
enum ShipStatusIcon : uint8_t {
    STATUS_ICON_NONE,
    STATUS_ICON_ANCHOR,
    STATUS_ICON_SAILING,
    STATUS_ICON_REPAIR,
    STATUS_ICON_REPAIR_WAIT,
    STATUS_ICON_LAID_UP,
    STATUS_ICON_AUCTION,
    STATUS_ICON_OFFERED,
    STATUS_ICON_SUNK,
    STATUS_ICON_BUILD,
    STATUS_ICON_UPGRADE,
};
struct ShipStatus {
    std::string text;
    ShipStatusIcon icon = STATUS_ICON_NONE;
};
ShipStatus GetShipStatus(uint16_t ship);
// The owner of a foreign ship as its header names him: title, first and family name, or the
// captain's name for a pirate or a ship of no merchant.
std::string ForeignOwnerLine(uint16_t ship);
// Whole days until the ship arrives, 0 when it is due.
int32_t ShipTravelDays(const CShip& ship);
// The ship's route stop, or its convoy leader's when it sails in a convoy; ROUTE_STOP_NONE.
uint16_t RouteStopOf(uint16_t ship);
// Whether the ship, or its convoy's leader, runs its automatic trade route.
bool RunsAutoRoute(uint16_t ship);
// A convoy index the menus show: in use and not marked as no convoy for the menu.
bool IsValidMenuConvoy(uint16_t convoy);

// The icons of a fighting strength: `big` and `small` icons and a half one; `count` the
// width in big icons that the rating takes (0 draws nothing).
struct RatingIcons {
    int32_t big = 0;
    int32_t small = 0;
    bool half = false;
    int32_t count = 0;
};
RatingIcons GetRatingIcons(int32_t value);
// How many goods-value icons a cargo value shows (0..8).
int32_t GoodsValueIconCount(int32_t value);

// The markers behind a ship's name.
enum ShipMarkerKind : uint8_t {
    MARKER_AUTO_TRADE,
    MARKER_CONVOY_LEADER,
    MARKER_CONVOY_MEMBER,
    MARKER_PIRATE,
};
struct ShipMarker {
    ShipMarkerKind kind;
    uint32_t colour;
};
std::vector<ShipMarker> GetShipMarkers(uint16_t ship);
bool IsPirateShip(const CShip& ship);

// The weapon slot rows of the deck plan: the slots shown in the top and in the bottom row.
extern const uint8_t kDeckTopSlots[12];
extern const uint8_t kDeckBottomSlots[12];
// The deck picture's sub-picture of a weapon slot value in a row; -1 shows nothing.
int32_t WeaponSlotPicture(uint8_t value, bool topRow);

// Whether Ctrl was down since the last look; the look takes the press.
bool ConsumeCtrlLatch();

// Drawing with the ship menu's pictures (SideMenu_ShipDraw.cpp); each returns the width used.
int32_t DrawShipMarkers(int32_t x, int32_t y, uint16_t ship);
// Five big-icon widths unless measuring; measuring gives the rating's own width.
int32_t DrawRatingIcons(int32_t x, int32_t y, int32_t value, bool measureOnly, bool leftAligned);
// One of the ship menu's pictures (ShipMenuTexture) with its top-left at (x, y), and its width.
int32_t DrawShipMenuIcon(int32_t texture, int32_t x, int32_t y);
int32_t ShipMenuIconWidth(int32_t texture);
int32_t DrawGoodsValueIcons(int32_t x, int32_t y, int32_t value);
// The deck plan with the ship's 24 weapon slots in two rows; returns the column pitch.
int32_t DrawWeaponSlots(int32_t x, int32_t y, const CShip& ship, int32_t topLine, int32_t bottomLine);
