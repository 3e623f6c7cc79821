#include "events/EventHandlers.h"

#include <algorithm>

#include "events/AuctionEvents.h"
#include "events/CaptainEvents.h"
#include "events/ControlStep.h"
#include "events/EventQueue.h"
#include "events/LeagueFleetEvents.h"
#include "events/LoanEvents.h"
#include "events/MerchantEvents.h"
#include "events/PoliticsEvents.h"
#include "events/TownLogicEvents.h"
#include "events/WorldEvents.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// Type 26: sailors for hire are renewed four times a day.
uint32_t HandleNewSailors(CEventQueue& queue, uint16_t slot) {
    for (uint32_t m = g_World.merchantCount; m-- > 0;)
        g_World.merchants[m].UpdateSailorsAvailable();
    ScheduledEvent* e = queue.GetEvent(slot);
    e->due = (e->due + 64) & ~15u;
    return 1;
}

// Type 55: a town's punishment of a merchant has run out.
uint32_t HandlePunishmentEnd(CEventQueue& queue, uint16_t slot) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U32(8);
    const uint32_t merchant = e->U32(12);
    if (merchant < g_World.merchantCount)
        g_World.merchants[merchant].tradeBanMask &= ~static_cast<int32_t>(1u << (town % 32));
    return 0;
}

constexpr EventHandlerEntry Result(EventHandler h) {
    return {h, AfterHandler::Result, 0, false};
}
constexpr EventHandlerEntry Kept(EventHandler h) {
    return {h, AfterHandler::Kept, 0, false};
}
constexpr EventHandlerEntry Freed(EventHandler h) {
    return {h, AfterHandler::Freed, 0, false};
}
constexpr EventHandlerEntry Every(uint32_t period, EventHandler h) {
    return {h, AfterHandler::Period, period, false};
}
constexpr EventHandlerEntry ByInterval(EventHandler h) {
    return {h, AfterHandler::PeriodFromParam, 0, false};
}

// One entry per event type, by type number.
constexpr EventHandlerEntry kHandlers[EVENT_TYPE_COUNT] = {
    Result(HandlePepperShipment),                             // 0 pepper shipment
    Result(HandleLoan),                                       // 1 loans
    Kept(HandleMayorElection),                                // 2 Lord Mayor election
    Every(2560, HandleControlStep),                           // 3 control step
    {HandleMerchantStep, AfterHandler::Result, 0, true},      // 4 computer merchant step
    Result(HandleAccusationEvent),                            // 5 accusation
    Every(1792, HandleShipyardWeekEvent),                     // 6 shipyard quality
    Freed(HandleFeastEvent),                                  // 7 town feast
    Kept(HandleCaptainUpdate),                                // 8 captain update
    Result(HandleHarvestEvent),                               // 9 harvest
    Result(HandleAuctionEvent),                               // 10 ship auction
    Result(HandleOrderedShipEvent),                           // 11 ordered ship
    Result(HandleWagonTripEvent),                             // 12 wagon trip
    Kept(HandleWeatherEvent),                                 // 13 weather control
    Result(HandleEndConditionEvent),                          // 14 end condition
    Freed(HandleBurglarEvent),                                // 15 burglar
    Result(HandleTravellerEvent),                             // 16 traveller
    Result(HandleDeliveryEvent),                              // 17 delivery
    Result(HandleExpeditionEvent),                            // 18 expedition
    Result(HandlePlayerOfferEvent),                           // 19 player offer
    {HandleHotseatTurn, AfterHandler::Hotseat, 0, false},     // 20 hotseat player
    Result(HandleWeddingEvent),                               // 21 player wedding
    Kept(HandleMatchmakerEvent),                              // 22 matchmaker
    Freed(HandleBrideEvent),                                  // 23 new bride
    Result(HandleShareEvent),                                 // 24 shares
    Kept(HandleLoanUpdaterEvent),                             // 25 loan updater
    Kept(HandleNewSailors),                                   // 26 new sailors
    Result(HandleMissionEvent),                               // 27 mission
    Result(HandlePlagueEvent),                                // 28 plague
    Result(HandleTownFireEvent),                              // 29 fire
    Result(HandleTownAction),                                 // 30 town action
    Result(HandleTownLogic),                                  // 31 town logic
    Kept(HandleAldermanElection),                             // 32 Alderman election
    Result(HandleHanseDiet),                                  // 33 Hanseatic diet
    Kept(HandleTownOffersEvent),                              // 34 town offers
    Result(HandleLeagueMeasure),                              // 35 boycott
    Result(HandleLeagueMeasure),                              // 36 blockade
    Result(HandleTowerFireEvent),                             // 37 fire from bombardment
    Result(HandleSiegeFireEvent),                             // 38 fire from siege
    Result(HandleCaptainFarewell),                            // 39 captain leaves
    Result(HandleCaptainPoaching),                            // 40 captain lured away
    Result(HandleCaptainFreed),                               // 41 captain released
    Kept(HandleNewKontor),                                    // 42 new kontor
    Kept(HandleNewShip),                                      // 43 new ship
    ByInterval(HandleNewBusiness),                            // 44 new business
    Result(HandleHotseatBidEvent),                            // 45 hotseat bid
    Result(HandleCouncilMeetingEvent),                        // 46 council meeting
    Result(HandleLenderControlEvent),                         // 47 lender control
    Result(HandleDietReasonEvent),                            // 48 diet reason
    Freed(HandleExtraTaxEvent),                               // 49 special tax
    Result(HandleAldermanTaskEvent),                          // 50 Alderman task
    Freed(HandleTheftEvent),                                  // 51 burglary
    Result(HandleLeagueMeasure),                              // 52 war fleet
    Freed(HandleHarbourThawEvent),                            // 53 end of the ice
    Result(HandleAuctionEvent),                               // 54 house auction
    Freed(HandlePunishmentEnd),                               // 55 end of a town's punishment
    Result(HandleMonumentEvent),                              // 56 monument decision
    Result(HandleWallExtensionEvent),                         // 57 town wall extension
};

} // namespace

const EventHandlerEntry* GetEventHandlerTable() {
    return kHandlers;
}
