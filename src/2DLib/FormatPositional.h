#pragma once
// The program's text formatter: printf-style, where a conversion may name the argument it
// takes by number, counting from 1 ("%$2$s" or "%2$s" takes the second), so that translated
// texts can put the values in another order than the code passes them. An argument may be
// named twice, and one that nothing names is skipped. With fewer than two conversions the
// numbers are ignored and the arguments are taken as passed.
//
// The arguments are those of the format as the code wrote it: one per conversion, in order
// (a "*" width or precision adds an int before its value). Each is read with the type of the
// first conversion that names it, or of the conversion at its own place when none does.
// Sizes: "h", "hh", "l" (32 bits, as the game's LONG), "ll" and "I64" (64 bits), "L" (long
// double), "F" and "N" (ignored). Types: s S c C d i o u x X p e E f g G n; "S" and "C" are
// byte strings and characters like "s" and "c", "n" takes its pointer and writes nothing.
// Text that is not a complete conversion is copied as it stands.
#include <cstdarg>
#include <cstddef>
#include <string>

#include "CString.h"

// Formats into buffer, which holds size bytes including the terminator; longer results are
// cut. Returns 1.
int FormatPositional(char* buffer, size_t size, const char* format, ...);
int FormatPositionalV(char* buffer, size_t size, const char* format, va_list args);

// Formats into out, replacing what it held.
void FormatPositionalV(std::string& out, const char* format, va_list args);

// A CString argument is passed as its text (see CString::Format).
template <class... Args>
requires(IsCStringArg<Args> || ...) int FormatPositional(char* buffer, size_t size, const char* format,
                                                         const Args&... args) {
    return FormatPositional(buffer, size, format, FormatArg(args)...);
}
