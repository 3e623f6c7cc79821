#pragma once
// The class library's byte string. Text in the program is code page 1252, one byte per
// character. Indices out of range never fault: reads give 0, slices are clamped to the text.
// The format operations live with the program's positional formatter (2DLib), which this
// lower library does not link; everything else is here.
#include <compare>
#include <cstdarg>
#include <string>
#include <type_traits>

#include "WinTypes.h"

class CString;

template <class T> inline constexpr bool IsCStringArg = std::is_same_v<std::remove_cvref_t<T>, CString>;

// The value a format argument hands to "...": a CString's text, anything else unchanged.
template <class T> const T& FormatArg(const T& value) {
    return value;
}
inline const char* FormatArg(const CString& text);

class CString {
public:
    CString() = default;
    CString(const char* text);
    // The character repeated; explicit so that a stray integer never becomes a string.
    explicit CString(char ch, int repeat = 1);
    // At most length bytes of text, stopping early at its terminator.
    CString(const char* text, int length);
    CString(const CString&) = default;
    CString(CString&& other) noexcept;
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    // A writable buffer of at least minLength characters plus the terminator; the text keeps
    // what it had. ReleaseBuffer ends the writing: with -1 the text runs to the first 0 byte.
    char* GetBuffer(int minLength);
    char* GetBuffer() { return GetBuffer(0); }
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    // strcmp-like: negative, 0 or positive. A null text compares as "".
    int Compare(const char* text) const;
    // Letters of code page 1252 compare without case (also the accented ones).
    int CompareNoCase(const char* text) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Each returns the number of replacements or removals.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // Each returns the new length.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char target);
    CString& Trim(const char* targets);
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);

    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    // Defined with the positional formatter. A conversion may name its argument ("%$2$s").
    void Format(const char* format, ...);
    void Format(UINT stringId, ...);
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...);

    // A CString among the arguments would go through "..." as an object, not as its text;
    // these pass its text instead, as the class library's string did.
    template <class... Args>
    requires(IsCStringArg<Args> || ...) void Format(const char* format, const Args&... args) {
        Format(format, FormatArg(args)...);
    }
    template <class... Args>
    requires(IsCStringArg<Args> || ...) void Format(UINT stringId, const Args&... args) {
        Format(stringId, FormatArg(args)...);
    }
    template <class... Args>
    requires(IsCStringArg<Args> || ...) void AppendFormat(const char* format, const Args&... args) {
        AppendFormat(format, FormatArg(args)...);
    }

    // The text of the id from the program's string table; false (and empty) when it has none.
    // Defined with the string table in the 2D library.
    bool LoadString(UINT id);

    friend bool operator==(const CString& a, const CString& b) { return a.Compare(b.GetString()) == 0; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.Compare(b.GetString()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

private:
    std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline const char* FormatArg(const CString& text) {
    return text.GetString();
}
