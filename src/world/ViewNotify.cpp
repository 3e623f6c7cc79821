#include "world/ViewNotify.h"

namespace {
// Never destroyed: the singletons torn down at exit (the battle table among them) still tell
// the view, whatever the order in which the program's statics go.
CViewNotify& SilentView() {
    static CViewNotify* const silent = new CViewNotify();
    return *silent;
}
CViewNotify* g_pViewNotify = nullptr;
} // namespace

CViewNotify& ViewNotify() {
    return g_pViewNotify ? *g_pViewNotify : SilentView();
}

void SetViewNotify(CViewNotify* notify) {
    g_pViewNotify = notify;
}
