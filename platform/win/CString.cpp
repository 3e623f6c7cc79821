/*
 * Implements a byte string on top of std::string, with indices and lengths as int and -1 for "not
 * found". Positions and counts are clamped or rejected before they reach m_text, so out-of-range
 * values do not raise the exceptions std::string would throw. Null text is treated as empty or as
 * nothing to do. Editing methods change the string in place, the trimming and case methods
 * returning it for chaining, while slices and spans build new strings. Code that writes through
 * GetBuffer has to call ReleaseBuffer afterwards, since the length includes the padding until
 * then.
 */
#include "CString.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Case mapping of code page 1252: ASCII, the Latin-1 letters (but not the multiplication and
// division signs, and not the sharp s, which has no single-byte capital), and the four pairs
// placed among 0x80..0x9F.
unsigned char UpperCp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    // This pair does not follow the distance of 32: 0xFF - 32 would be 0xDF, the sharp s.
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

// The inverse of UpperCp1252 over the same pairs. CompareNoCase folds with this one, so its sort
// order depends on the lower-case values.
unsigned char LowerCp1252(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

// A fixed ASCII set, independent of the locale; the no-break space 0xA0 is not in it and survives
// trimming.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strchr also finds the terminator of the set, so without the test for 0 a zero byte in the text
// would match every set. A null set contains nothing.
bool InSet(char c, const char* set) {
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

// strcmp promises just the sign of its result; this reduces it to -1, 0 or 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

CString::CString(const char* text) {
    if (text) m_text = text;
}

CString::CString(char ch, int repeat) {
    if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* text, int length) {
    // strnlen reads no further than length bytes, so the text needs no terminator when it is at
    // least that long.
    if (text && length > 0) m_text.assign(text, strnlen(text, static_cast<size_t>(length)));
}

CString::CString(CString&& other) noexcept : m_text(std::move(other.m_text)) {
    // A moved-from std::string holds an unspecified value; clearing it guarantees that the source
    // is empty afterwards.
    other.m_text.clear();
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        m_text = std::move(other.m_text);
        other.m_text.clear();
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    // The text may point into this string itself.
    if (!text) {
        m_text.clear();
    } else {
        // The copy is complete before the old text is let go, so s = s.GetString() + 2 works.
        std::string copy(text);
        m_text.swap(copy);
    }
    return *this;
}

CString& CString::operator=(char ch) {
    m_text.assign(1, ch);
    return *this;
}

char CString::GetAt(int index) const {
    // The index equal to the length also gives 0, like reading the terminator of a C string.
    if (index < 0 || index >= GetLength()) return 0;
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || index >= GetLength()) return;
    m_text[static_cast<size_t>(index)] = ch;
}

char* CString::GetBuffer(int minLength) {
    // Grows but never shrinks, and the added zero bytes count in GetLength until ReleaseBuffer.
    // The pointer is valid until the string is next changed in a way that may reallocate it.
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength), '\0');
    return m_text.data();
}

char* CString::GetBufferSetLength(int length) {
    // Unlike GetBuffer this also cuts a longer text; a negative length gives an empty one.
    m_text.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    // After GetBuffer(10) on "abc" the size is 10, and -1 brings it back to 3 if nothing was
    // written. An explicit length is capped at the current size, so releasing never extends the
    // text.
    size_t length = newLength < 0 ? strnlen(m_text.c_str(), m_text.size())
                                  : std::min(static_cast<size_t>(newLength), m_text.size());
    m_text.resize(length);
}

CString& CString::operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) {
        // The text may be part of this string, as in s += s.GetString(); the copy keeps it intact
        // while m_text grows.
        std::string copy(text);
        m_text += copy;
    }
    return *this;
}

CString& CString::operator+=(char ch) {
    m_text += ch;
    return *this;
}

int CString::Compare(const char* text) const {
    // The comparison ends at the first zero byte, so anything stored after an embedded one has no
    // influence. The equality and ordering operators rest on this method.
    return Sign(std::strcmp(m_text.c_str(), text ? text : ""));
}

int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        // Folding to lower case decides where the characters between 'Z' and 'a' sort: '_' (0x5F)
        // comes before "A", which is compared as 0x61.
        int ca = LowerCp1252(*a), cb = LowerCp1252(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    CString result;
    result.m_text.assign(m_text, 0, static_cast<size_t>(count));
    return result;
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    CString result;
    // "hello".Right(3) starts at 5 - 3 = 2 and gives "llo"; the clamp above keeps the subtraction
    // from wrapping.
    result.m_text.assign(m_text, m_text.size() - static_cast<size_t>(count), static_cast<size_t>(count));
    return result;
}

CString CString::Mid(int first) const {
    // The full length is deliberately too large a count when first is above 0; the other overload
    // cuts it to what remains.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // first has to be clamped before count, whose upper limit depends on it. "hello".Mid(3, 10)
    // becomes count 2 and gives "lo"; a negative first becomes 0 without shortening count.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    CString result;
    result.m_text.assign(m_text, static_cast<size_t>(first), static_cast<size_t>(count));
    return result;
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
    // A start equal to the length is allowed here, unlike in the character search, so an empty sub
    // is found at the very end: "abc".Find("", 3) is 3.
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const {
    if (!chars || !*chars) return -1;
    size_t at = m_text.find_first_of(chars);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
    for (char& c : m_text)
        c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_text)
        c = static_cast<char>(LowerCp1252(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

int CString::Replace(char oldCh, char newCh) {
    int count = 0;
    for (char& c : m_text) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText) {
    // An empty oldText would match without advancing pos, and the loop below would never end.
    if (!oldText || !*oldText) return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string result;
    int count = 0;
    size_t pos = 0;
    // The search goes on behind each match in the old text, so inserted text is not searched
    // again: replacing "aa" by "a" in "aaa" gives "aa" and a count of 1.
    for (size_t at; (at = m_text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        result.append(m_text, pos, at - pos);
        result += to;
        ++count;
    }
    if (count == 0) return 0;
    result.append(m_text, pos, std::string::npos);
    m_text.swap(result);
    return count;
}

int CString::Remove(char ch) {
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch) {
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text) {
    if (text) {
        index = std::clamp(index, 0, GetLength());
        std::string copy(text);
        m_text.insert(static_cast<size_t>(index), copy);
    }
    return GetLength();
}

int CString::Delete(int index, int count) {
    // A negative index becomes 0 but count stays as it was, so Delete(-2, 3) removes the first
    // three characters.
    index = std::clamp(index, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - index);
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::Trim() {
    // Trimming the right end first leaves fewer characters to move when the left end is erased.
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char target) {
    return TrimRight(target).TrimLeft(target);
}
CString& CString::Trim(const char* targets) {
    return TrimRight(targets).TrimLeft(targets);
}

CString& CString::TrimLeft() {
    auto it = std::find_if_not(m_text.begin(), m_text.end(), IsSpace);
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimLeft(char target) {
    auto it = std::find_if(m_text.begin(), m_text.end(), [target](char c) { return c != target; });
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimLeft(const char* targets) {
    auto it = std::find_if(m_text.begin(), m_text.end(), [targets](char c) { return !InSet(c, targets); });
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimRight() {
    auto it = std::find_if_not(m_text.rbegin(), m_text.rend(), IsSpace);
    // base() points just behind the character the reverse search found: for "ab  " that is index
    // 2. When all is space it equals begin(), and the whole text is erased.
    m_text.erase(it.base(), m_text.end());
    return *this;
}

CString& CString::TrimRight(char target) {
    auto it = std::find_if(m_text.rbegin(), m_text.rend(), [target](char c) { return c != target; });
    m_text.erase(it.base(), m_text.end());
    return *this;
}

CString& CString::TrimRight(const char* targets) {
    auto it = std::find_if(m_text.rbegin(), m_text.rend(), [targets](char c) { return !InSet(c, targets); });
    m_text.erase(it.base(), m_text.end());
    return *this;
}

// The leading run of characters from the set: "123abc" with "0123456789" gives "123". A null set
// gives an empty string.
CString CString::SpanIncluding(const char* chars) const {
    auto it = std::find_if(m_text.begin(), m_text.end(), [chars](char c) { return !InSet(c, chars); });
    return Left(static_cast<int>(it - m_text.begin()));
}

// The text before the first character from the set: "key=value" with "=" gives "key". Without a
// match, or with a null set, it is the whole text.
CString CString::SpanExcluding(const char* chars) const {
    auto it = std::find_if(m_text.begin(), m_text.end(), [chars](char c) { return InSet(c, chars); });
    return Left(static_cast<int>(it - m_text.begin()));
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const char* b) {
    CString result(a);
    result += b;
    return result;
}

// A null a becomes an empty string through the constructor, so the result is just b.
CString operator+(const char* a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, char b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(char a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}
