// The plunder of a taken town is settled by the town battles' side of the prince's record;
// until it is in place a taken town yields nothing.
#include "fleet/PrinceRelations.h"

bool CPrinceRelations::PlunderTown(uint32_t& money, uint16_t& kontors, uint16_t convoy) {
    (void)convoy;
    money = 0;
    kontors = 0;
    return false;
}
