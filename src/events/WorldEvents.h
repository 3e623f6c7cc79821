#pragma once
// Handlers of the events that make the world live on its own: disasters, weather, harvests,
// feasts, the end of a game, family and travellers, deliveries, shipyards, wagons, town offers,
// council and League business, burglaries, expeditions and missions. Each takes the queue and
// the slot of the event it runs (see EventHandlers.h for what the dispatcher does afterwards).
#include <cstdint>

class CEventQueue;

// Disasters (DisasterEvents.cpp).
uint32_t HandlePlagueEvent(CEventQueue& queue, uint16_t slot);      // 28
uint32_t HandleTownFireEvent(CEventQueue& queue, uint16_t slot);    // 29
uint32_t HandleHarbourThawEvent(CEventQueue& queue, uint16_t slot); // 53
uint32_t HandleTowerFireEvent(CEventQueue& queue, uint16_t slot);   // 37
uint32_t HandleSiegeFireEvent(CEventQueue& queue, uint16_t slot);   // 38

// Weather (WeatherEvents.cpp).
uint32_t HandleWeatherEvent(CEventQueue& queue, uint16_t slot); // 13

// The end of a game with a goal (EndConditionEvent.cpp).
uint32_t HandleEndConditionEvent(CEventQueue& queue, uint16_t slot); // 14

// Harvests and feasts (HarvestEvents.cpp, FeastEvents.cpp).
uint32_t HandleHarvestEvent(CEventQueue& queue, uint16_t slot); // 9
uint32_t HandleFeastEvent(CEventQueue& queue, uint16_t slot);   // 7
// The announced feast of the town (kind 2): its host and due tick; false when none is planned.
bool FindTownFeast(uint32_t town, uint32_t& host, uint32_t& tick);

// People (FamilyEvents.cpp).
uint32_t HandleTravellerEvent(CEventQueue& queue, uint16_t slot);   // 16
uint32_t HandlePlayerOfferEvent(CEventQueue& queue, uint16_t slot); // 19
uint32_t HandleHotseatTurn(CEventQueue& queue, uint16_t slot);      // 20
uint32_t HandleWeddingEvent(CEventQueue& queue, uint16_t slot);     // 21
uint32_t HandleMatchmakerEvent(CEventQueue& queue, uint16_t slot);  // 22
uint32_t HandleBrideEvent(CEventQueue& queue, uint16_t slot);       // 23

// Money on a calendar (DeliveryEvents.cpp).
uint32_t HandleDeliveryEvent(CEventQueue& queue, uint16_t slot);    // 17
uint32_t HandleShareEvent(CEventQueue& queue, uint16_t slot);       // 24
uint32_t HandleLoanUpdaterEvent(CEventQueue& queue, uint16_t slot); // 25

// Shipyards (ShipyardEvents.cpp) and the towns' offers (TownOfferEvent.cpp).
uint32_t HandleShipyardWeekEvent(CEventQueue& queue, uint16_t slot); // 6
uint32_t HandleOrderedShipEvent(CEventQueue& queue, uint16_t slot);  // 11
uint32_t HandleTownOffersEvent(CEventQueue& queue, uint16_t slot);   // 34

// Overland trade (WagonEvents.cpp).
uint32_t HandleWagonTripEvent(CEventQueue& queue, uint16_t slot); // 12
// The town view builds its scene: every player's wagon waiting at the town's gate or unloading
// there is shown.
void SpawnWagonsInTown(uint32_t town);

// Council, diet reasons and town works (CouncilEvents.cpp).
uint32_t HandleCouncilMeetingEvent(CEventQueue& queue, uint16_t slot); // 46
uint32_t HandleLenderControlEvent(CEventQueue& queue, uint16_t slot);  // 47
uint32_t HandleDietReasonEvent(CEventQueue& queue, uint16_t slot);     // 48
uint32_t HandleExtraTaxEvent(CEventQueue& queue, uint16_t slot);       // 49
uint32_t HandleMonumentEvent(CEventQueue& queue, uint16_t slot);       // 56
uint32_t HandleWallExtensionEvent(CEventQueue& queue, uint16_t slot);  // 57

// Crime and justice (CrimeEvents.cpp).
uint32_t HandleAccusationEvent(CEventQueue& queue, uint16_t slot); // 5
uint32_t HandleBurglarEvent(CEventQueue& queue, uint16_t slot);    // 15
uint32_t HandleTheftEvent(CEventQueue& queue, uint16_t slot);      // 51

// The Alderman's tasks (AldermanTaskEvents.cpp).
uint32_t HandleAldermanTaskEvent(CEventQueue& queue, uint16_t slot); // 50
// The first activation of an assigned task, once.
void BeginAldermanTask(uint16_t slot);
// The merchant's convoy defeated the ship: a pirate hunt for it succeeds or fails.
void CheckAldermanTaskConvoy(uint16_t ship, uint32_t merchant);

// Expeditions overseas (ExpeditionEvent.cpp).
uint32_t HandleExpeditionEvent(CEventQueue& queue, uint16_t slot); // 18

// Mission scripts (MissionInterpreter.cpp).
uint32_t HandleMissionEvent(CEventQueue& queue, uint16_t slot); // 27
