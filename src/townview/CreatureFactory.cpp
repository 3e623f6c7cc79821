// Creature type numbers to figure classes.
#include "townview/Beamter.h"
#include "townview/Bird.h"
#include "townview/Buerger.h"
#include "townview/SchneeFlocke.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "townview/CreatureArray.h"
#include "townview/Fahne.h"
#include "townview/Fisch.h"
#include "townview/FischerCr.h"
#include "townview/GateFigure.h"
#include "townview/IsoShip.h"
#include "townview/Kutsche.h"
#include "townview/Marktschreier.h"
#include "townview/NebelWolke.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeShot.h"
#include "townview/Stadttier.h"
#include "townview/Wolke.h"

// Turns a type number into a bare new figure, or null. The number is not handed to the
// constructors, and no slot or position is set here: the caller owns the object until it gives it
// to a CCreatureArray, by SetSlot as a live figure or by AddTemplate as a template, which Clear
// later deletes.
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
    case 5:
        return new CMarktschreier();
    case 6:
        return new CJongleur();
    case 7:
        return new CBeamter();
    case 8:
        return new CSchwertkaempfer();
    case 9:
        return new CBogenschuetze();
    case 10:
        return new CArmbrustschuetze();
    case 11:
        return new CMusketier();
    case 13:
        return new CIsoShip();
    case 14:
        return new CCannonBall();
    case 15:
        return new CBird();
    case 16:
        return new CWaldtier();
    case 17:
        return new CStadttier();
    case 18:
        return new CSingleAnim();
    case 19:
        return new CSplinter();
    case 20:
        return new CWolke();
    case 21:
        return new CBlide();
    case 22:
        return new CRammbock();
    case 23:
        return new CSchuss();
    // The number comes from the class's own kType, as it does for CKutsche below. It must differ
    // from the other case values, since a repeated one does not compile.
    case CFischerCr::kType:
        return new CFischerCr();
    case 25:
        return new CStadttorCr();
    case 26:
        return new CPestratte();
    case 27:
        return new CFisch();
    case 28:
        return new CNebelWolke();
    case 29:
        return new CSchneeFlocke();
    case 30:
        return new CFahne();
    case CKutsche::kType:
        return new CKutsche();
    case 33:
        return new CRegenTropfen();
    case 32:
        return new CLeiterSoldat();
    case 34:
        return new CWarnZeichen();
    case 35:
        return new CFuerstCreature();
    case 36:
        return new CKnappe();
    // Negative numbers end here too, such as the -1 that ReadLcrType answers for an image that is
    // too short, so the result needs a null test before use.
    default:
        // Type 12 is no figure; the soldiers and battle figures not listed belong to the views
        // that show them.
        return nullptr;
    }
}
