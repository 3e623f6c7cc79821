#pragma once
// Sets of whole texture files found by file masks ("TEXCOL%u" sections): one set per mask,
// each an ordered run of library textures in the file finder's sorted order. Copies share
// the textures; the last holder to free them frees them in the library.
#include <cstdint>
#include <memory>
#include <vector>

// Limit on the number of masks read from an ini file; more fails the load.
inline constexpr int32_t kMaxCollectionSets = 256;

class CTextureCollection {
public:
    CTextureCollection() = default;
    virtual ~CTextureCollection();
    CTextureCollection(const CTextureCollection&) = delete;
    CTextureCollection& operator=(const CTextureCollection&) = delete;

    // Loads section "TEXCOL%u" (number). An earlier content is let go first.
    bool Load(const char* iniFile, uint32_t number);
    // Lets the textures go: they are freed in the library when no copy holds them any more.
    void Free();
    // Shares the other collection's textures.
    void Copy(const CTextureCollection& from);

    int32_t GetSetCount() const;
    // 0 for a set out of range.
    int32_t GetSetSize(int32_t set) const;
    // 0 when either index is out of range.
    uint32_t GetTexture(int32_t set, int32_t index) const;
    // The set's handles, null when out of range.
    const uint32_t* GetSet(int32_t set) const;

private:
    // The textures with the count of the collections that share them (the shared_ptr's).
    struct Sets {
        std::vector<std::vector<uint32_t>> sets;
        ~Sets();
    };
    std::shared_ptr<Sets> m_sets;
};

// The decorative initials of the text markup: set 0 holds the letters A to Z. Empty until a
// dialog parchment loads it.
extern CTextureCollection g_DecorativeLetters;
