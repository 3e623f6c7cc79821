#include <cstdio>

#include "app/Variant.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("korvadine3 (display mode 1: %dx%d): the application shell is not built yet.\n",
                g_VariantMode1.width, g_VariantMode1.height);
    return 0;
}
