/*
 * Reads packed textures and lists of them from ini sections and keeps them under reference counts.
 * CTextureList::Load turns a TEXLIST section into pairs of file and number; LoadTexture then
 * counts up a texture it already holds or has CPackedTexture::Load read the TEX section, load the
 * image and fill the rectangles. Unload reads the list's IDs again to find what to release, so the
 * ini data must still name the same numbers. Lists and textures are counted separately. Textures
 * can also be released and reloaded as a whole while entries and counts stay.
 */
#include "TextureList.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "Profile.h"

namespace ini2d {

// The whole word must match in either case; anything else, "1" included, counts as false.
bool IsTrueWord(const char* value) {
    return value && (strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0);
}

// Null, empty and names under five characters give the default file; "a.ini" is just long enough.
// The result may be the caller's own pointer and lives no longer than that.
const char* FileOrDefault(const char* file) {
    return (!file || std::strlen(file) < 5) ? "./scripts/default.ini" : file;
}

// With quotes on, the value a.tga "my file.tga" b gives three tokens, the second with its blank
// and without its quotes. An empty pair of quotes gives an empty token.
std::vector<std::string> SplitTokens(const std::string& value, bool quotes) {
    std::vector<std::string> tokens;
    size_t i = 0;
    const size_t n = value.size();
    while (i < n) {
        while (i < n && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        if (i >= n) break;
        if (quotes && value[i] == '"') {
            const size_t close = value.find('"', i + 1);
            // An unclosed quote takes the rest of the value; i then lands past n and ends the
            // loop.
            const size_t end = close == std::string::npos ? n : close;
            tokens.push_back(value.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        // A quote also ends a bare token, so a name directly followed by a quoted one gives two
        // tokens.
        while (end < n && value[end] != ' ' && value[end] != '\t' && !(quotes && value[end] == '"'))
            ++end;
        tokens.push_back(value.substr(i, end - i));
        i = end;
    }
    return tokens;
}

std::string Unquote(const std::string& value) {
    // Text outside the first pair of quotes is dropped, and a missing closing quote takes
    // everything to the end.
    const size_t open = value.find('"');
    if (open == std::string::npos) return value;
    const size_t close = value.find('"', open + 1);
    return value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string GetString(const char* section, const char* key, const char* def, const char* file) {
    char buffer[4096];
    const uint32_t length = g_IniCache.GetString(section, key, def, buffer, sizeof buffer, file);
    // The length is capped so that a larger result cannot read past the buffer; longer values are
    // cut to 4095 characters.
    return std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

} // namespace ini2d

namespace {

std::string Section(const char* format, int32_t number) {
    char section[64];
    FormatPositional(section, sizeof section, format, number);
    return section;
}

// Case-insensitive prefix test.
bool BeginsWith(const std::string& value, const char* prefix) {
    return strncasecmp(value.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The decimal numbers of an "IDs" value, Count of them, -1 where the value has none.
std::vector<int32_t> ParseIds(const std::string& ids, int32_t count) {
    // count must not be negative, as it becomes the vector's size; both callers check it first.
    // "10 x 12" with a count of 4 gives 10, -1, 12, -1, and surplus tokens are ignored.
    std::vector<int32_t> numbers(static_cast<size_t>(count), -1);
    const std::vector<std::string> tokens = ini2d::SplitTokens(ids, false);
    for (size_t i = 0; i < tokens.size() && i < numbers.size(); ++i) {
        int32_t n = -1;
        if (std::sscanf(tokens[i].c_str(), "%d", &n) == 1) numbers[i] = n;
    }
    return numbers;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Packed texture

CPackedTexture::~CPackedTexture() {
    if (texture) ryn_FreeMemoryTexture(texture);
}

// Only forgets the texture handle. Whoever calls this must have freed the texture before, as Free
// does.
void CPackedTexture::ResetFields() {
    texture = 0;
    ownsTexture = false;
    rects.clear();
    iniFile.clear();
    imageFile.clear();
    rectCount = 0;
    useColorKey = false;
    colorKey = 0;
    blendMode = kBlendNormal;
    useAlpha = false;
    alphaMask = false;
    filtering = false;
    textureNumber = 0;
}

void CPackedTexture::Free() {
    if (texture) ryn_FreeMemoryTexture(texture);
    ResetFields();
}

// A color key with filtering gives 1 | 7 | 0x10 = 0x17. The mask on blendMode keeps it from
// touching the lower flag bits.
uint32_t CPackedTexture::GetFlagsWord() const {
    uint32_t flags = 1;
    if (useAlpha) flags |= 3;
    if (useColorKey) flags |= 7;
    if (filtering) flags |= 0x10;
    if (alphaMask) flags |= 0x8000;
    flags |= blendMode & 0x7000000;
    return flags;
}

// Problems are collected in ok and dealt with at the end, where Free undoes whatever was set. The
// settings must be read before the image, because they make up the flags it is loaded with.
bool CPackedTexture::Load(const char* file, int32_t number) {
    Free();
    bool ok = number >= 0;
    const std::string section = Section("TEX%d", number);
    const char* sec = section.c_str();
    const char* f = file ? file : "";
    iniFile = f;

    if (ini2d::IsTrueWord(ini2d::GetString(sec, "UseColorKey", "false", f).c_str())) {
        useColorKey = true;
        colorKey = static_cast<uint32_t>(g_IniCache.GetInt(sec, "ColorKey", 0, f));
    }
    const std::string alpha = ini2d::GetString(sec, "UseAlpha", "true", f);
    // "mask" sets alphaMask instead of useAlpha; a word that is neither true nor "mask" leaves
    // both off.
    if (ini2d::IsTrueWord(alpha.c_str()))
        useAlpha = true;
    else if (strcasecmp(alpha.c_str(), "mask") == 0)
        alphaMask = true;
    if (ini2d::IsTrueWord(ini2d::GetString(sec, "UseFiltering", "false", f).c_str())) filtering = true;

    const std::string blend = ini2d::GetString(sec, "BlendMode", "normal", f);
    if (blend.empty()) {
        ok = false;
    } else {
        static const struct {
            const char* name;
            uint32_t mode;
        } kModes[] = {
            {"normal", kBlendNormal}, {"multiply", kBlendMultiply}, {"add", kBlendAdd}, {"psx", kBlendPsx}};
        // Only the beginning has to match, so "additive" selects add. An unknown word keeps the
        // normal mode that ResetFields set.
        for (const auto& m : kModes) {
            if (BeginsWith(blend, m.name)) {
                blendMode = m.mode;
                break;
            }
        }
    }

    const std::string image = ini2d::Unquote(ini2d::GetString(sec, "TextureFile", "Invalid.tga", f));
    if (image.empty()) {
        ok = false;
    } else if (ok) {
        // Only a texture that can be kept is loaded: a failed section must not leave one behind.
        const uint32_t flags = GetFlagsWord();
        uint32_t previousKey = 0;
        // The key applies to the whole library, so the previous one is restored straight after
        // this load.
        if (useColorKey) previousKey = ryn_SetColorKey(colorKey);
        texture = LoadArchiveTexture(image.c_str(), flags);
        if (useColorKey) ryn_SetColorKey(previousKey);
        ownsTexture = texture != 0;
        if (!texture) ok = false;
        imageFile = image;
    }

    const int32_t count = g_IniCache.GetInt(sec, "Count", -1, f);
    if (count == -1 || count == 0 || count < 0 || count > kMaxTextureRects) {
        ok = false;
    } else if (ok) {
        rects.assign(static_cast<size_t>(count), TextureRect{0, 0, 0, 0});
        TextureRect previous{0, 0, 0, 0};
        for (int32_t j = 0; j < count; ++j) {
            char key[32];
            FormatPositional(key, sizeof key, "OffsetNSize%d", j);
            const std::string value = ini2d::GetString(sec, key, "0 0 0 0", f);
            if (value.empty()) break;
            // Numbers missing from a value are taken from the rectangle before: after "0 0 32 32"
            // the value "32 0" gives 32 0 32 32. A missing key reads as four zeros, while an empty
            // value ends the loop and leaves the remaining rectangles zero.
            int32_t v[4] = {previous.x, previous.y, previous.width, previous.height};
            std::sscanf(value.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
            rects[static_cast<size_t>(j)] = TextureRect{v[0], v[1], v[2], v[3]};
            previous = rects[static_cast<size_t>(j)];
        }
    }

    // The image may already be loaded when the count turns out to be bad, so Free has to release
    // it here.
    if (!ok) {
        Free();
        return false;
    }
    // From here on rectCount equals rects.size(), which the index checks in SetRect and GetPiece
    // rely on.
    rectCount = count;
    textureNumber = number;
    return true;
}

bool CPackedTexture::Reload() {
    // A copy is needed because Load begins with Free, which clears iniFile while its characters
    // are still to be read. Without rectangles the number becomes -1 and Load fails. A failed
    // reload leaves the object empty.
    const std::string file = iniFile;
    const int32_t number = rects.empty() ? -1 : textureNumber;
    return Load(file.c_str(), number);
}

// Keeps the rectangles, the ini file and the number, so that Reload can bring the texture back.
// The zeroed handle keeps the destructor from freeing it twice.
void CPackedTexture::ReleaseTexture() {
    if (texture) ryn_FreeMemoryTexture(texture);
    texture = 0;
}

// Growing adds rectangles of zeros and shrinking drops the last ones. -1 means the count was
// refused and nothing changed.
int32_t CPackedTexture::SetRectCount(int32_t n) {
    if (n == rectCount) return n;
    if (n < 0) return -1;
    if (n > kMaxTextureRects) return -1;
    rects.resize(static_cast<size_t>(n), TextureRect{0, 0, 0, 0});
    rectCount = n;
    return n;
}

int32_t CPackedTexture::SetRect(int32_t index, const TextureRect& rect) {
    if (index < 0 || index >= rectCount) return -1;
    rects[static_cast<size_t>(index)] = rect;
    return index;
}

// The setting goes into the flags a texture is loaded with, so it cannot change while one is held.
// A result of false can therefore mean that it was off before or that the change was refused; this
// goes for the three setters below as well.
bool CPackedTexture::SetUseColorKey(bool use) {
    if (texture) return false;
    const bool previous = useColorKey;
    useColorKey = use;
    return previous;
}

bool CPackedTexture::SetUseAlpha(bool use) {
    if (texture) return false;
    const bool previous = useAlpha;
    useAlpha = use;
    return previous;
}

bool CPackedTexture::SetAlphaMask(bool mask) {
    if (texture) return false;
    const bool previous = alphaMask;
    alphaMask = mask;
    return previous;
}

bool CPackedTexture::SetFiltering(bool filter) {
    if (texture) return false;
    const bool previous = filtering;
    filtering = filter;
    return previous;
}

// Changes the stored value even while a texture is held; the texture itself is not touched.
uint32_t CPackedTexture::SetColorKey(uint32_t key) {
    const uint32_t previous = colorKey;
    colorKey = key;
    return previous;
}

bool CPackedTexture::Save(const char* file) {
    // The texture must be loaded, so nothing is saved between ReleaseTexture and Reload. Later on
    // the first failed write ends the method, and keys written before it stay in the file.
    if (!texture || rectCount == 0 || !file) return false;
    const std::string section = Section("TEX%d", textureNumber);
    const char* sec = section.c_str();
    char value[128];
    if (!WritePrivateProfileStringA(sec, "TextureFile", imageFile.c_str(), file)) return false;
    FormatPositional(value, sizeof value, "%d", rectCount);
    if (!WritePrivateProfileStringA(sec, "Count", value, file)) return false;
    if (!WritePrivateProfileStringA(sec, "UseColorKey", useColorKey ? "true" : "false", file)) return false;
    FormatPositional(value, sizeof value, "%x", colorKey);
    if (!WritePrivateProfileStringA(sec, "ColorKey", value, file)) return false;
    for (int32_t j = 0; j < rectCount; ++j) {
        char key[32];
        FormatPositional(key, sizeof key, "OffsetNSize%d", j);
        const TextureRect& r = rects[static_cast<size_t>(j)];
        FormatPositional(value, sizeof value, "%d %d %d %d", r.x, r.y, r.width, r.height);
        if (!WritePrivateProfileStringA(sec, key, value, file)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Texture list

CTextureList::~CTextureList() {
    FreeAll();
}

// The index holds only until m_textures changes, since erasing an entry moves the later ones down.
int32_t CTextureList::FindTextureIndex(int32_t number) const {
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (m_textures[i].number == number) return static_cast<int32_t>(i);
    return -1;
}

int32_t CTextureList::FindListIndex(int32_t number) const {
    for (size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].number == number) return static_cast<int32_t>(i);
    return -1;
}

bool CTextureList::LoadTexture(const std::string& file, int32_t number) {
    // The number alone decides: if it is already held, its count goes up and the file is not
    // looked at.
    const int32_t index = FindTextureIndex(number);
    if (index >= 0) {
        ++m_textures[static_cast<size_t>(index)].refCount;
        return true;
    }
    auto texture = std::make_unique<CPackedTexture>();
    if (!texture->Load(file.c_str(), number)) return false;
    if (texture->rectCount == 0 || number == -1) return false;
    m_textures.push_back(TextureEntry{std::move(texture), number, 1});
    return true;
}

bool CTextureList::Load(const char* iniFile, int32_t listNumber) {
    const int32_t index = FindListIndex(listNumber);
    if (index >= 0) {
        // Only the list's count goes up. After two loads the list stands at 2 and its textures
        // still at 1, and the first Unload leaves the textures alone.
        ++m_lists[static_cast<size_t>(index)].refCount;
        return true;
    }
    if (listNumber < 0) return false;
    const char* f = ini2d::FileOrDefault(iniFile);
    const std::string section = Section("TEXLIST%d", listNumber);
    const char* sec = section.c_str();
    const int32_t count = g_IniCache.GetInt(sec, "Count", -1, f);
    const std::string files = ini2d::GetString(sec, "Files", "invalid.tga", f);
    const std::string ids = ini2d::GetString(sec, "IDs", "-1", f);
    // A list without textures succeeds but is not recorded, so a later Unload of it returns false.
    if (count <= 0) return true;
    // Checked before ParseIds makes a vector of that size.
    if (count > kMaxListTextures) return false;

    const std::vector<int32_t> numbers = ParseIds(ids, count);
    const std::vector<std::string> fileTokens = ini2d::SplitTokens(files, true);
    std::string current = fileTokens.empty() ? std::string() : fileTokens[0];
    for (int32_t i = 0; i < count; ++i) {
        // When there are fewer files than numbers the last file serves the rest: two files and the
        // IDs 1 2 3 take textures 2 and 3 from the second file.
        if (static_cast<size_t>(i) < fileTokens.size()) current = fileTokens[static_cast<size_t>(i)];
        // The result is not used: a texture that fails to load is passed over and the list still
        // counts as loaded. An ID named twice is counted twice here and released twice in Unload.
        LoadTexture(current, numbers[static_cast<size_t>(i)]);
    }
    m_lists.push_back(ListEntry{listNumber, 1});
    return true;
}

void CTextureList::ReleaseTextureRef(int32_t number) {
    const int32_t index = FindTextureIndex(number);
    if (index < 0) return;
    TextureEntry& entry = m_textures[static_cast<size_t>(index)];
    if (entry.refCount > 0) --entry.refCount;
    // Erasing the entry destroys its CPackedTexture, which frees the texture in the library.
    // Pointers from FindTexture and the reference above are dead afterwards.
    if (entry.refCount == 0) m_textures.erase(m_textures.begin() + index);
}

bool CTextureList::Unload(const char* iniFile, int32_t listNumber) {
    const int32_t index = FindListIndex(listNumber);
    if (index < 0) return false;
    ListEntry& entry = m_lists[static_cast<size_t>(index)];
    if (entry.refCount > 0) --entry.refCount;
    // While others still hold the list its textures keep their references.
    if (entry.refCount > 0) return true;

    const char* f = ini2d::FileOrDefault(iniFile);
    const std::string section = Section("TEXLIST%d", listNumber);
    const char* sec = section.c_str();
    const int32_t count = g_IniCache.GetInt(sec, "Count", -1, f);
    const std::string ids = ini2d::GetString(sec, "IDs", "-1", f);
    if (count > 0 && count <= kMaxListTextures) {
        // A number without an entry, such as the -1 that ParseIds fills in, is ignored by
        // ReleaseTextureRef.
        for (int32_t number : ParseIds(ids, count))
            ReleaseTextureRef(number);
    }
    m_lists.erase(m_lists.begin() + FindListIndex(listNumber));
    return true;
}

// The object lives on its own outside the vector, so the pointer survives other textures being
// added and ends when this one is erased.
CPackedTexture* CTextureList::FindTexture(int32_t textureNumber) const {
    const int32_t index = FindTextureIndex(textureNumber);
    return index < 0 ? nullptr : m_textures[static_cast<size_t>(index)].texture.get();
}

bool CTextureList::GetPiece(int32_t textureNumber, int32_t index, uint32_t* texture,
                            TextureRect* rect) const {
    const CPackedTexture* t = FindTexture(textureNumber);
    // A texture whose handle was released counts as missing until it is reloaded. When the result
    // is false, neither output has been written.
    if (!t || index < 0 || index >= t->rectCount || !t->texture) return false;
    if (texture) *texture = t->texture;
    if (rect) *rect = t->rects[static_cast<size_t>(index)];
    return true;
}

bool CTextureList::IsValid(int32_t textureNumber, int32_t index) const {
    return GetPiece(textureNumber, index, nullptr, nullptr);
}

bool CTextureList::HoldsHandle(uint32_t texture) const {
    // Released entries hold a handle of 0, so without this test 0 would be found among them.
    if (!texture) return false;
    for (const TextureEntry& e : m_textures)
        if (e.texture->texture == texture) return true;
    return false;
}

// Entries and reference counts stay for ReloadAll, but handles copied out through GetPiece before
// this call are no longer valid.
void CTextureList::ReleaseAllTextures() {
    for (TextureEntry& e : m_textures)
        e.texture->ReleaseTexture();
}

bool CTextureList::ReloadAll() {
    // Stops at the first failure, so the entries after it are not reloaded.
    for (TextureEntry& e : m_textures)
        if (!e.texture->Reload()) return false;
    return true;
}

int32_t CTextureList::GetTextureRefCount(int32_t textureNumber) const {
    const int32_t index = FindTextureIndex(textureNumber);
    return index < 0 ? 0 : m_textures[static_cast<size_t>(index)].refCount;
}

int32_t CTextureList::GetListRefCount(int32_t listNumber) const {
    const int32_t index = FindListIndex(listNumber);
    return index < 0 ? 0 : m_lists[static_cast<size_t>(index)].refCount;
}

// Drops everything whatever the counts say; destroying the entries frees their textures in the
// library.
void CTextureList::FreeAll() {
    m_textures.clear();
    m_lists.clear();
}
