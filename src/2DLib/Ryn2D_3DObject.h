#pragma once
// A drawable that places one of the graphics library's 3D objects among the 2D drawables:
// it hides and shows the object with itself, positions, turns and aims it, and tells where
// it shows on the screen. The library draws the object in its own 3D pass.
#include <cstdint>

#include "2DLib/Drawable.h"

struct RynObject;

class CRyn2D_3DObject : public CDrawable {
public:
    CRyn2D_3DObject();
    ~CRyn2D_3DObject() override = default;

    CString GetClassName() const override;
    bool Load(const char*, int32_t) override { return false; }
    bool Save(const char*) override { return false; }
    // Drawn by the library's 3D pass, not here.
    void Draw(int32_t, int32_t = 0, int32_t = 0, int32_t = 0) override {}
    bool SetVisible(bool visible) override;

    // The drawable's defaults and no object.
    virtual void Reset();
    // The projected position (z 0) while visible with an object in front of the camera;
    // otherwise the drawable's own position.
    virtual void GetScreenPosition(float out[3]) const;
    // False without an object.
    virtual bool SetObjectPosition(float x, float y, float z);

    // Not owned.
    void SetObject(RynObject* object) { m_object = object; }
    RynObject* GetObject() const { return m_object; }
    void Rotate(float x, float y, float z);
    void Aim(int32_t x, int32_t y, int32_t z);

private:
    RynObject* m_object = nullptr;
};
