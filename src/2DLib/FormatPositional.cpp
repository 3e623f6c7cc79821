#include "2DLib/FormatPositional.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CString.h"

namespace {

// Widths and precisions beyond this are cut: format texts come from data files, and a huge
// field would only make a huge allocation.
constexpr int kMaxField = 4096;

// How an argument is read from the caller's list and handed to the C formatter.
enum class Kind : uint8_t { Int, Int64, Double, LongDouble, String, Pointer };

enum Flag : uint8_t { kSpace = 1, kHash = 2, kPlus = 4, kMinus = 8, kZero = 16 };

struct Conversion {
    uint8_t flags = 0;
    bool widthStar = false;
    bool precisionStar = false;
    int width = -1;          // -1: none
    int precision = -1;      // -1: none
    const char* narrow = ""; // "h" or "hh", kept for the integer types
    char type = 0;           // s c d i o u x X p e E f g G n ("S" and "C" folded)
    Kind kind = Kind::Int;
    int named = -1; // the argument named by "N$", from 0; -1 when none
};

// A stretch of the format copied as it stands, or one conversion.
struct Piece {
    size_t start;
    size_t length;
    int conversion; // -1 for a stretch of text
};

struct Argument {
    Kind kind = Kind::Int;
    char type = 'd'; // the type of the conversion that decided the kind
    bool hasWidth = false;
    bool hasPrecision = false;
    int width = 0;
    int precision = 0;
    int i = 0;
    long long ll = 0;
    double d = 0.0;
    long double ld = 0.0L;
    const void* p = nullptr;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits at pos, saturating well below overflow.
int ReadNumber(const char* f, size_t& pos) {
    int n = 0;
    for (; IsDigit(f[pos]); ++pos) {
        if (n < 10000000) n = n * 10 + (f[pos] - '0');
    }
    return n;
}

// Parses the conversion whose '%' precedes pos; end receives the position after its type.
// False when the text there is not a complete conversion.
bool ParseConversion(const char* f, size_t pos, Conversion& c, size_t& end) {
    // The game's texts write the marker as "%$2$d"; "%2$d" is accepted as well.
    if (f[pos] == '$') ++pos;
    if (IsDigit(f[pos])) {
        size_t p = pos;
        int n = ReadNumber(f, p);
        if (f[p] == '$') {
            c.named = n - 1;
            pos = p + 1;
        }
    }
    for (;; ++pos) {
        char ch = f[pos];
        if (ch == ' ')
            c.flags |= kSpace;
        else if (ch == '#')
            c.flags |= kHash;
        else if (ch == '+')
            c.flags |= kPlus;
        else if (ch == '-')
            c.flags |= kMinus;
        else if (ch == '0')
            c.flags |= kZero;
        else
            break;
    }
    if (f[pos] == '*') {
        c.widthStar = true;
        ++pos;
    } else if (IsDigit(f[pos])) {
        c.width = ReadNumber(f, pos);
    }
    if (f[pos] == '.') {
        ++pos;
        if (f[pos] == '*') {
            c.precisionStar = true;
            ++pos;
        } else {
            c.precision = ReadNumber(f, pos);
        }
    }
    bool wide64 = false;
    bool longDouble = false;
    if (f[pos] == 'I' && f[pos + 1] == '6' && f[pos + 2] == '4') {
        wide64 = true;
        pos += 3;
    } else if (f[pos] == 'I' && f[pos + 1] == '3' && f[pos + 2] == '2') {
        pos += 3;
    } else if (f[pos] == 'h') {
        ++pos;
        c.narrow = "h";
        if (f[pos] == 'h') {
            ++pos;
            c.narrow = "hh";
        }
    } else if (f[pos] == 'l') {
        // "l" is 32 bits, as the game's LONG and DWORD are.
        ++pos;
        if (f[pos] == 'l') {
            ++pos;
            wide64 = true;
        }
    } else if (f[pos] == 'L') {
        ++pos;
        longDouble = true;
    } else if (f[pos] == 'F' || f[pos] == 'N') {
        ++pos;
    }
    switch (f[pos]) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        c.type = f[pos];
        c.kind = wide64 ? Kind::Int64 : Kind::Int;
        if (wide64) c.narrow = "";
        break;
    case 'c':
    case 'C':
        c.type = 'c';
        c.kind = Kind::Int;
        c.narrow = "";
        break;
    case 's':
    case 'S':
        c.type = 's';
        c.kind = Kind::String;
        c.narrow = "";
        break;
    case 'p':
    case 'n':
        c.type = f[pos];
        c.kind = Kind::Pointer;
        c.narrow = "";
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        c.type = f[pos];
        c.kind = longDouble ? Kind::LongDouble : Kind::Double;
        c.narrow = "";
        break;
    default:
        return false;
    }
    end = pos + 1;
    return true;
}

void Parse(const char* f, std::vector<Conversion>& conversions, std::vector<Piece>& pieces) {
    size_t textStart = 0;
    size_t pos = 0;
    auto flushText = [&](size_t upTo) {
        if (upTo > textStart) pieces.push_back({textStart, upTo - textStart, -1});
    };
    while (f[pos]) {
        if (f[pos] != '%') {
            ++pos;
            continue;
        }
        if (f[pos + 1] == '%') {
            flushText(pos);
            pieces.push_back({pos, 1, -1});
            pos += 2;
            textStart = pos;
            continue;
        }
        Conversion c;
        size_t end = 0;
        if (!ParseConversion(f, pos + 1, c, end)) {
            ++pos; // not a conversion: the '%' stays part of the text
            continue;
        }
        flushText(pos);
        pieces.push_back({pos, end - pos, static_cast<int>(conversions.size())});
        conversions.push_back(c);
        pos = end;
        textStart = pos;
    }
    flushText(pos);
}

// One conversion through the C formatter, growing out by what it writes.
template <class T> void AppendFormatted(std::string& out, const char* single, T value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    char local[256];
    int n = std::snprintf(local, sizeof local, single, value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof local) {
        out.append(local, static_cast<size_t>(n));
        return;
    }
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + old, static_cast<size_t>(n) + 1, single, value);
    out.resize(old + static_cast<size_t>(n));
#pragma GCC diagnostic pop
}

bool IsUnsignedType(char type) {
    return type == 'o' || type == 'u' || type == 'x' || type == 'X';
}

void Emit(std::string& out, const Conversion& c, const Argument& a) {
    if (c.type == 'n') return;
    // A conversion that reads an argument decided as another kind (the same argument named
    // as "%d" and "%s") prints it as that kind rather than misreading it.
    const bool fits = c.kind == a.kind;
    const char type = fits ? c.type : a.type;
    if (type == 'n') return;

    uint8_t flags = c.flags;
    int width = c.width;
    if (c.widthStar) {
        width = a.hasWidth ? a.width : -1;
        if (width < 0 && a.hasWidth) {
            flags |= kMinus;
            width = width == INT_MIN ? INT_MAX : -width;
        }
    }
    int precision = c.precisionStar ? (a.hasPrecision ? a.precision : -1) : c.precision;
    if (precision < -1) precision = -1;
    if (width > kMaxField) width = kMaxField;
    if (precision > kMaxField) precision = kMaxField;

    char single[48];
    size_t n = 0;
    single[n++] = '%';
    if (flags & kSpace) single[n++] = ' ';
    if (flags & kHash) single[n++] = '#';
    if (flags & kPlus) single[n++] = '+';
    if (flags & kMinus) single[n++] = '-';
    if (flags & kZero) single[n++] = '0';
    if (width >= 0) n += static_cast<size_t>(std::snprintf(single + n, sizeof single - n, "%d", width));
    if (precision >= 0) n += static_cast<size_t>(std::snprintf(single + n, sizeof single - n, ".%d", precision));
    const char* size = a.kind == Kind::Int64 ? "ll" : a.kind == Kind::LongDouble ? "L" : fits ? c.narrow : "";
    n += static_cast<size_t>(std::snprintf(single + n, sizeof single - n, "%s%c", size, type));

    switch (a.kind) {
    case Kind::Int:
        if (IsUnsignedType(type))
            AppendFormatted(out, single, static_cast<unsigned int>(a.i));
        else
            AppendFormatted(out, single, a.i);
        break;
    case Kind::Int64:
        if (IsUnsignedType(type))
            AppendFormatted(out, single, static_cast<unsigned long long>(a.ll));
        else
            AppendFormatted(out, single, a.ll);
        break;
    case Kind::Double:
        AppendFormatted(out, single, a.d);
        break;
    case Kind::LongDouble:
        AppendFormatted(out, single, a.ld);
        break;
    case Kind::String:
        AppendFormatted(out, single, a.p ? static_cast<const char*>(a.p) : "(null)");
        break;
    case Kind::Pointer:
        AppendFormatted(out, single, a.p);
        break;
    }
}

} // namespace

void FormatPositionalV(std::string& out, const char* format, va_list args) {
    out.clear();
    if (!format) return;
    std::vector<Conversion> conversions;
    std::vector<Piece> pieces;
    Parse(format, conversions, pieces);
    const int count = static_cast<int>(conversions.size());

    // Which argument each conversion prints. A number that names no conversion counts as
    // absent, so the caller's list is never read past what the format asks for.
    std::vector<int> source(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int named = conversions[static_cast<size_t>(i)].named;
        source[static_cast<size_t>(i)] = count >= 2 && named >= 0 && named < count ? named : i;
    }
    // Which conversion decides how each argument is read: the first that prints it, else
    // the conversion at its own place.
    std::vector<int> decider(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        int& d = decider[static_cast<size_t>(source[static_cast<size_t>(i)])];
        if (d < 0) d = i;
    }

    std::vector<Argument> arguments(static_cast<size_t>(count));
    va_list ap;
    va_copy(ap, args);
    for (int j = 0; j < count; ++j) {
        const int d = decider[static_cast<size_t>(j)];
        const Conversion& c = conversions[static_cast<size_t>(d < 0 ? j : d)];
        Argument& a = arguments[static_cast<size_t>(j)];
        if (c.widthStar) {
            a.hasWidth = true;
            a.width = va_arg(ap, int);
        }
        if (c.precisionStar) {
            a.hasPrecision = true;
            a.precision = va_arg(ap, int);
        }
        a.kind = c.kind;
        a.type = c.type;
        switch (c.kind) {
        case Kind::Int:
            a.i = va_arg(ap, int);
            break;
        case Kind::Int64:
            a.ll = va_arg(ap, long long);
            break;
        case Kind::Double:
            a.d = va_arg(ap, double);
            break;
        case Kind::LongDouble:
            a.ld = va_arg(ap, long double);
            break;
        case Kind::String:
            a.p = va_arg(ap, const char*);
            break;
        case Kind::Pointer:
            a.p = va_arg(ap, void*);
            break;
        }
    }
    va_end(ap);

    for (const Piece& piece : pieces) {
        if (piece.conversion < 0) {
            out.append(format + piece.start, piece.length);
        } else {
            const size_t i = static_cast<size_t>(piece.conversion);
            Emit(out, conversions[i], arguments[static_cast<size_t>(source[i])]);
        }
    }
}

int FormatPositionalV(char* buffer, size_t size, const char* format, va_list args) {
    std::string text;
    FormatPositionalV(text, format, args);
    if (buffer && size > 0) {
        const size_t n = text.size() < size ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return 1;
}

int FormatPositional(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatPositionalV(buffer, size, format, args);
    va_end(args);
    return 1;
}

// The string's format operations are built on the program's formatter.

void CString::FormatV(const char* format, va_list args) {
    std::string text;
    FormatPositionalV(text, format, args);
    m_text.swap(text);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::Format(UINT stringId, ...) {
    CString format;
    format.LoadString(stringId);
    va_list args;
    va_start(args, stringId);
    FormatV(format.GetString(), args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    FormatPositionalV(text, format, args);
    va_end(args);
    m_text += text;
}
