#pragma once
// The shell's wildcard matching of file names.
#include "WinTypes.h"

// TRUE when the name matches the mask: '*' stands for any run of characters, '?' for any one
// character, letters match whatever their case (code page 1252). Several masks may be given
// separated by ';' (spaces around each are ignored); "*.*" matches every name, with or
// without a dot.
BOOL PathMatchSpecA(LPCSTR name, LPCSTR mask);
