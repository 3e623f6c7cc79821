/*
 * Clears and compares text entries. Compare reduces each pair of fields to a sign, and the four
 * relational operators ask through AnyField whether one of the signs passes their test. Sorting
 * and ordered containers need a real ordering and must not rely on operator<.
 */
#include "TextEntry.h"

#include <cstring>

namespace {

// -1, 0 or 1 for each field, text compared byte-wise and case-sensitively.
struct FieldOrder {
    int text, number, flag, value, real;
};

// A NaN gives 0 here, so <= holds for it although == does not.
template <class T> int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

FieldOrder Compare(const CTextEntry& a, const CTextEntry& b) {
    const int t = std::strcmp(a.text.GetString(), b.text.GetString());
    return FieldOrder{t < 0 ? -1 : (t > 0 ? 1 : 0), Order(a.number, b.number), Order(a.flag, b.flag),
                      Order(a.value, b.value), Order(a.real, b.real)};
}

template <class Pred> bool AnyField(const FieldOrder& o, Pred pred) {
    return pred(o.text) || pred(o.number) || pred(o.flag) || pred(o.value) || pred(o.real);
}

} // namespace

void CTextEntry::Clear() {
    text.Empty();
    number = 0;
    flag = 0;
    value = 0;
    real = 0.0;
}

bool CTextEntry::operator==(const CTextEntry& other) const {
    return std::strcmp(text.GetString(), other.text.GetString()) == 0 && number == other.number &&
           flag == other.flag && value == other.value && real == other.real;
}

// With number 1 and value 5 against number 2 and value 3, both a < b and b < a are true.
bool CTextEntry::operator<(const CTextEntry& other) const {
    return AnyField(Compare(*this, other), [](int o) { return o < 0; });
}

// One equal field, such as the same flag, is enough.
bool CTextEntry::operator<=(const CTextEntry& other) const {
    return AnyField(Compare(*this, other), [](int o) { return o <= 0; });
}

bool CTextEntry::operator>(const CTextEntry& other) const {
    return AnyField(Compare(*this, other), [](int o) { return o > 0; });
}

bool CTextEntry::operator>=(const CTextEntry& other) const {
    return AnyField(Compare(*this, other), [](int o) { return o >= 0; });
}
