#pragma once
// Packed textures (one image with a table of pieces cut out of it, from a "TEX%d" section)
// and the one global texture list that loads them by texture number, counted by reference
// on both the lists ("TEXLIST%d" sections) and the textures. Screens load their list when
// they become active and unload it when they go; widgets look textures up by number.
// Game thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One piece of a packed texture, in pixels of its image.
struct TextureRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline constexpr uint32_t kBlendNormal = 0x1000000;
inline constexpr uint32_t kBlendMultiply = 0x2000000;
inline constexpr uint32_t kBlendAdd = 0x3000000;
inline constexpr uint32_t kBlendPsx = 0x4000000;

// Limits on counts read from ini files; a larger count fails the load.
inline constexpr int32_t kMaxTextureRects = 65536;
inline constexpr int32_t kMaxListTextures = 4096;

class CPackedTexture {
public:
    CPackedTexture() = default;
    virtual ~CPackedTexture();
    CPackedTexture(const CPackedTexture&) = delete;
    CPackedTexture& operator=(const CPackedTexture&) = delete;

    // Loads section "TEX%d" (number) of the ini file; an earlier texture is freed first.
    bool Load(const char* iniFile, int32_t number);
    void Free();
    // Loads again from the stored ini file and number.
    bool Reload();
    // Frees the library's texture only; the pieces and settings stay for Reload.
    void ReleaseTexture();
    // n when n equals the count; -1 for a negative n; else the table takes n records,
    // keeping the first ones.
    int32_t SetRectCount(int32_t n);
    // index, or -1 when it is not below the count.
    int32_t SetRect(int32_t index, const TextureRect& rect);
    bool Save(const char* iniFile);

    // The flag setters change nothing while a texture is loaded; they return the previous
    // value (0 while loaded).
    bool SetUseColorKey(bool use);
    bool SetUseAlpha(bool use);
    bool SetAlphaMask(bool mask);
    bool SetFiltering(bool filter);
    uint32_t SetColorKey(uint32_t key); // previous key
    void SetBlendMode(uint32_t mode) { blendMode = mode; }
    bool GetUseColorKey() const { return useColorKey; }
    uint32_t GetColorKey() const { return colorKey; }
    uint32_t GetBlendMode() const { return blendMode; }
    const std::string& GetIniFile() const { return iniFile; }
    // The texture flags word handed to the library with the file name.
    uint32_t GetFlagsWord() const;

    uint32_t texture = 0; // library texture handle, 0 when none
    bool ownsTexture = false;
    std::vector<TextureRect> rects;
    std::string iniFile;
    int32_t rectCount = 0;
    bool useColorKey = false;
    uint32_t colorKey = 0;
    uint32_t blendMode = kBlendNormal;
    bool useAlpha = false;
    bool alphaMask = false;
    bool filtering = false;
    int32_t textureNumber = 0;
    std::string imageFile; // the image loaded last, written back by Save

private:
    void ResetFields();
};

class CTextureList {
public:
    CTextureList() = default;
    virtual ~CTextureList();
    CTextureList(const CTextureList&) = delete;
    CTextureList& operator=(const CTextureList&) = delete;

    // Loads list "TEXLIST%d" or adds a reference to it when it is loaded already.
    bool Load(const char* iniFile, int32_t listNumber);
    // Drops one reference; at zero releases one reference of each of the list's textures.
    bool Unload(const char* iniFile, int32_t listNumber);
    // The loaded texture of that number, null when none. No reference is taken.
    CPackedTexture* FindTexture(int32_t textureNumber) const;
    // False when the number is not loaded, the index is not below its piece count or it has
    // no texture. Either output may be null.
    bool GetPiece(int32_t textureNumber, int32_t index, uint32_t* texture, TextureRect* rect) const;
    bool IsValid(int32_t textureNumber, int32_t index) const;
    // True when the library texture handle belongs to a loaded packed texture.
    bool HoldsHandle(uint32_t texture) const;
    void ReleaseAllTextures();
    // Stops at the first texture that does not load again.
    bool ReloadAll();
    int32_t GetTextureCount() const { return static_cast<int32_t>(m_textures.size()); }
    int32_t GetListCount() const { return static_cast<int32_t>(m_lists.size()); }
    // References held on a texture number or list number; 0 when not loaded.
    int32_t GetTextureRefCount(int32_t textureNumber) const;
    int32_t GetListRefCount(int32_t listNumber) const;
    // Destroys every texture and empties both tables.
    void FreeAll();

private:
    struct TextureEntry {
        std::unique_ptr<CPackedTexture> texture;
        int32_t number;
        int32_t refCount;
    };
    struct ListEntry {
        int32_t number;
        int32_t refCount;
    };

    bool LoadTexture(const std::string& file, int32_t number);
    void ReleaseTextureRef(int32_t number);
    int32_t FindTextureIndex(int32_t number) const;
    int32_t FindListIndex(int32_t number) const;

    std::vector<TextureEntry> m_textures;
    std::vector<ListEntry> m_lists;
};

extern CTextureList g_TextureList;

// Ini helpers shared by the toolkit's loaders.
namespace ini2d {
// "true" and "yes", whole values, any case.
bool IsTrueWord(const char* value);
// A file name shorter than 5 characters stands for "./scripts/default.ini".
const char* FileOrDefault(const char* file);
// Blank- or tab-separated tokens; with quotes, a token in double quotes may hold blanks
// (the quotes are dropped).
std::vector<std::string> SplitTokens(const std::string& value, bool quotes);
// The value cut to the text between its quotes when it holds one; otherwise unchanged.
std::string Unquote(const std::string& value);
// CIniCache::GetString into a string (values up to 4095 characters).
std::string GetString(const char* section, const char* key, const char* def, const char* file);
} // namespace ini2d
