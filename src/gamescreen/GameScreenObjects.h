#pragma once
#include <vector>

// The in-game windows the hub creates once per game, each behind one global pointer that is
// null outside a game. Windows whose own headers carry their pointer are reached through those.
class CCreateConvoyParchment;
class CCrewTransferParchment;
class CCitizenStatsParchment;
class CShipNamingDialog;
class CShipOverviewScreen;

extern CCreateConvoyParchment* g_pCreateConvoyParchment;
extern CCrewTransferParchment* g_pCrewTransferParchment;
extern CCitizenStatsParchment* g_pCitizenStatsParchment;
extern CShipNamingDialog* g_pShipNamingDialog;
extern CShipOverviewScreen* g_pShipOverviewScreen;

class CMenuBase;
// Every side menu of the hub, in creation order; empty outside a game.
std::vector<CMenuBase*> HubSideMenus();
