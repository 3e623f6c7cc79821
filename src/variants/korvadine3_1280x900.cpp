#include "app/Variant.h"

// The display-mode-1 size of this build.
const VariantSize g_VariantMode1 = {1280, 900};
