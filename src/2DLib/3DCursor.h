#pragma once
// A mouse pointer made of one of the graphics library's 3D objects: it turns and aims like
// the 3D object drawable, takes its size from the object's projected size and always asks
// for the whole display to be redrawn, since the object may show anywhere.
#include <cstdint>

#include "2DLib/Drawable.h"

struct RynObject;

class C3DCursor : public CDrawable {
public:
    C3DCursor();
    ~C3DCursor() override = default;

    CString GetClassName() const override;
    bool Load(const char*, int32_t) override { return false; }
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT, int32_t) override {}
    void OnKey(UINT, UINT, UINT) override {}
    void Draw(int32_t, int32_t = 0, int32_t = 0, int32_t = 0) override {}
    using CDrawable::SetSize;
    void GetSize(Point3& size) const override;
    bool SetSize(const Point3&) override { return true; }
    using CDrawable::SetPosition;
    void GetPosition(Point3&) const override {}
    bool SetPosition(const Point3&) override { return true; }
    void AddToRedrawRegion(const Point3& origin) override;
    bool SetVisible(bool visible) override;

    // Not owned; the object is shown with axis order 0.
    void SetObject(RynObject* object);
    RynObject* GetObject() const { return m_object; }
    void Rotate(float x, float y, float z);
    void Aim(int32_t x, int32_t y, int32_t z);

private:
    RynObject* m_object = nullptr;
};
