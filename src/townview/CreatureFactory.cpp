// Creature type numbers to figure classes.
#include "townview/Buerger.h"
#include "townview/CreatureArray.h"

CMultiCreature* CreateCreature(int32_t type) {
    switch (type) {
    case 0:
        return new CBuergerArm();
    case 1:
        return new CBuergerWohlhabend();
    case 2:
        return new CBuergerReich();
    case 3:
        return new CKind();
    case 4:
        return new CBettler();
    default:
        // Type 12 is no figure; soldiers, siege engines and the figures of battles belong to
        // the views that show them.
        return nullptr;
    }
}
