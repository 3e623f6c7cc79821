#include "world/ViewNotify.h"

namespace {
CViewNotify g_SilentView;
CViewNotify* g_pViewNotify = &g_SilentView;
} // namespace

CViewNotify& ViewNotify() {
    return *g_pViewNotify;
}

void SetViewNotify(CViewNotify* notify) {
    g_pViewNotify = notify ? notify : &g_SilentView;
}
