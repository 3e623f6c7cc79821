#include "buildings/TownInfoDialog.h"

#include <cstdio>
#include <string>

#include "gamescreen/DialogParchment.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

void CTownInfoDialog::OpenTown(uint8_t town, bool attack) {
    CTown* t = town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
    if (!t || !g_pDialogParchment) return;
    m_town = town;
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    std::string text = "\\f0\n";
    text += name ? name : "";
    char line[128];
    std::snprintf(line, sizeof line, "\n\n\\f1Inhabitants: %i", t->population);
    text += line;
    const uint32_t flags = g_World.knowledge.GetKnownTownFlags(town);
    struct Trouble {
        uint32_t bit;
        const char* text;
    };
    static const Trouble kTroubles[] = {{0x1000, "There is famine in the town"},
                                        {0x8, "There is an outbreak of the plague in the city"},
                                        {0x10, "The town is under siege"},
                                        {0x200, "The harbour is blockaded"},
                                        {0x400, "The town is being boycotted"},
                                        {0x800, "The town is being attacked by pirates"},
                                        {0x8000, "Fire in the town"},
                                        {0x4000000, "The harbour is frozen solid"}};
    for (const Trouble& k : kTroubles)
        if (flags & k.bit) text += std::string("\n") + k.text;
    if (attack) text += "\nThe town is being attacked by pirates";
    ParchmentTextRequest request;
    request.text = text.c_str();
    request.ratio = 0.5f;
    g_pDialogParchment->ShowText(request);
}
