#pragma once
// One line of text with a number, a flag, a value and a real attached: the rows of list and
// combo boxes, the lines of text and edit boxes, and the check state of check buttons.
#include <cstdint>

#include "CString.h"

class CTextEntry {
public:
    CTextEntry() = default;
    CTextEntry(const CTextEntry& other) = default;
    CTextEntry& operator=(const CTextEntry& other) = default;
    virtual ~CTextEntry() = default;

    void Clear();
    void SetText(const char* text) { this->text = text ? text : ""; }
    void SetNumber(int32_t n) { number = n; }
    void SetFlag(uint8_t f) { flag = f; }
    void SetValue(uint32_t v) { value = v; }
    void SetReal(double r) { real = r; }
    void CopyFrom(const CTextEntry& other) { *this = other; }

    // Equal when all five fields are.
    bool operator==(const CTextEntry& other) const;
    bool operator!=(const CTextEntry& other) const { return !(*this == other); }
    // These hold when at least one field holds the relation: no ordering in the
    // mathematical sense (both a < b and a > b may hold).
    bool operator<(const CTextEntry& other) const;
    bool operator<=(const CTextEntry& other) const;
    bool operator>(const CTextEntry& other) const;
    bool operator>=(const CTextEntry& other) const;

    CString text;
    int32_t number = 0;
    uint8_t flag = 0;
    uint32_t value = 0;
    double real = 0.0;
};
