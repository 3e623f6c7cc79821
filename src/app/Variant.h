#pragma once
// Display mode 1 differs between the program's builds; each build links one variant file.
struct VariantSize {
    int width;
    int height;
};
extern const VariantSize g_VariantMode1;
