/*
 * Wraps a caller-owned 3D object as a pointer, passing visibility, rotation and aim on to it and
 * deriving its screen size from the projection.
 */
#include "2DLib/3DCursor.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Math3D.h"
#include "2DLib/RenderWindow.h"

C3DCursor::C3DCursor() = default;

CString C3DCursor::GetClassName() const {
    return CString("C3DCursor");
}

void C3DCursor::SetObject(RynObject* object) {
    m_object = object;
    // Replaces all flags the object had, so call SetVisible afterwards, not before.
    if (m_object) m_object->flags = 0x8000;
}

void C3DCursor::GetSize(Point3& size) const {
    if (!IsVisible() || !m_object) {
        size = Point3{};
        return;
    }
    const float* p = ryn_GetProjectionData();
    const float depth = m_object->camera[2];
    if (depth == 0.0f || !p) {
        size = m_size;
        return;
    }
    // Projects the diameter: with p[0] = 500, radius 2, depth 10 and p[4] = 0 the size is 200. A
    // depth of 0 has already returned, as it cannot divide.
    const int32_t s = static_cast<int32_t>(p[0] * m_object->radius * 2.0f / depth + p[4]);
    size = Point3{s, s, 0};
}

void C3DCursor::AddToRedrawRegion(const Point3& origin) {
    m_dirtyRect = RECT{0, 0, GetDisplayWidth(), GetDisplayHeight()};
    CDrawable::AddToRedrawRegion(origin);
}

bool C3DCursor::SetVisible(bool visible) {
    if (m_object) {
        if (visible)
            m_object->flags &= ~RYN_OBJECT_HIDDEN;
        else
            m_object->flags |= RYN_OBJECT_HIDDEN;
    }
    return CDrawable::SetVisible(visible);
}

void C3DCursor::Rotate(float x, float y, float z) {
    RotateObject(m_object, x, y, z);
}

void C3DCursor::Aim(int32_t x, int32_t y, int32_t z) {
    AimObject(m_object, float(x), float(y), float(z));
}
