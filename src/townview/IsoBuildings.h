#pragma once
// The iso object classes and their factory. Placed buildings share the looks their class
// keeps (one, a fixed table by look index, or a growing list of alternatives); scenery
// (ground tiles, shore, monuments, trees) owns its look and exists only as a loaded template
// that map cells name by LET index.
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/AnimPlayer.h"
#include "townview/IsoObject.h"

// Construction state of a placed building: 0 or 1 finished, 2 being built.
struct CBuildState {
    uint8_t state = 0;
    int32_t done = 0;
    int32_t total = 0;
};

class CIsoBuilding : public CIsoObject, public CBuildState {
public:
    ~CIsoBuilding() override;
    const CIsoGraphic* GetGraphic() const override;
    void CreatePlayers(const CIsoGraphic* g) override;
    void DestroyPlayers() override;
    bool Load(const char* fileName) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawStrip(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    void Invalidate(int32_t x, int32_t y) override;
    int32_t GetBuildPhase() const override { return state; }
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag) override;
    bool IsAnimating() const override;
    bool IsDimmed() const override { return m_dimmable; }
    // Height of the sprite shown while being built.
    int32_t GetBuiltHeight() const;

    // The look index into the class's table (255: none for variant buildings).
    uint8_t look = 0;
    // Business type whose work makes it animate; -1 the view's effects flag alone.
    int32_t workingBusiness = -1;
    // Whose it is and where it stands on the plot map (for the working test).
    uint8_t owner = 255;
    uint8_t plotX = 255, plotY = 255;

    // The class's looks, by type code; a class with one look keeps entry 0.
    std::vector<CIsoGraphic>* table = nullptr;
    // How many looks the table holds; the look index of a template is computed by Load.
    size_t tableSize = 1;
    // Computes the look of a template from its LET parameters; false refuses the file.
    virtual bool LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut);
    void SetDimmable(bool dimmable) { m_dimmable = dimmable; }

protected:
    bool m_dimmable = false;
    std::vector<std::unique_ptr<CAnimPlayer>> m_players;
};

// Classes whose looks grow as alternatives load (farms, apiary, vineyard).
class CIsoVariantBuilding : public CIsoBuilding {
public:
    const CIsoGraphic* GetGraphic() const override;
    bool LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut) override;
    void PickVariant(uint32_t n, uint32_t mapCells);
};

// Scenery: owns its look.
class CIsoScenery : public CIsoObject {
public:
    const CIsoGraphic* GetGraphic() const override { return &m_graphic; }
    bool ReadParams(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    // The kind byte of a monument or the neighbour mask of a shore tile (the second
    // parameter), 0 when the file gives none.
    int32_t kind = 0;
    // How many parameters the class reads; a file with fewer is refused.
    int32_t needParams = 1;

protected:
    CIsoGraphic m_graphic;
};

class CShoreTile : public CIsoScenery {};
class CDenkmal : public CIsoScenery {};

// The factory: the class of a type code, its look from the parameter word `p`. Scenery is
// made only while loading; outside loading it gives null and the caller reuses a template.
CIsoObject* CreateIsoObject(uint32_t type, uint32_t p, bool loading, uint8_t style = 2,
                            uint32_t mapCells = 0);
void DestroyIsoObject(CIsoObject*& object);
// Forgets every class's looks (the scene is released).
void ClearClassLooks();

// Helpers of the houses, the mine and the wall pieces.
uint8_t GetHouseSubVariant(const CIsoObject* house);
uint8_t GetHouseDirection(const CIsoObject* house);
uint8_t GetMineDirection(const CIsoObject* mine);
uint8_t GetLookIndex(const CIsoObject* object);
// The shape code of wall look index modulo 10.
inline constexpr uint8_t kWallShapes[10] = {0, 64, 128, 192, 32, 224, 33, 97, 161, 225};
// Whether a class with per-style looks has the look of `style` (else style 2 is used).
bool HasStyleLook(uint32_t type, uint8_t style);
bool IsGroundType(uint32_t type);
