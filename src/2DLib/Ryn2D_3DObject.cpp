/*
 * Ties one borrowed 3D object to a drawable: visibility goes to both, while position, turn and aim
 * go to the object alone. SetObject has to come first, as SetVisible does not reach an object
 * attached later.
 */
#include "2DLib/Ryn2D_3DObject.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Math3D.h"

CRyn2D_3DObject::CRyn2D_3DObject() = default;

CString CRyn2D_3DObject::GetClassName() const {
    return CString("CRyn2D_3DObject");
}

void CRyn2D_3DObject::Reset() {
    CDrawable::Init();
    m_object = nullptr;
}

bool CRyn2D_3DObject::SetVisible(bool visible) {
    if (m_object) {
        if (visible)
            m_object->flags &= ~RYN_OBJECT_HIDDEN;
        else
            m_object->flags |= RYN_OBJECT_HIDDEN;
    }
    return CDrawable::SetVisible(visible);
}

void CRyn2D_3DObject::GetScreenPosition(float out[3]) const {
    const float* p = ryn_GetProjectionData();
    if (IsVisible() && m_object && m_object->camera[2] != 0.0f && p) {
        const float depth = m_object->camera[2];
        // Half the size is taken off so that the result is the top left corner, with the projected
        // point in the middle. With p[0] 500, camera x 2, depth 10, p[4] 320 and width 40: 100 +
        // 320 - 20 = 400.
        out[0] = p[0] * m_object->camera[0] / depth + p[4] - float(m_size.x / 2);
        out[1] = p[1] * m_object->camera[1] / depth + p[5] - float(m_size.y / 2);
        out[2] = 0.0f;
        return;
    }
    out[0] = float(m_pos.x);
    out[1] = float(m_pos.y);
    out[2] = float(m_pos.z);
}

bool CRyn2D_3DObject::SetObjectPosition(float x, float y, float z) {
    if (!m_object) return false;
    m_object->position[0] = x;
    m_object->position[1] = y;
    m_object->position[2] = z;
    return true;
}

void CRyn2D_3DObject::Rotate(float x, float y, float z) {
    RotateObject(m_object, x, y, z);
}

void CRyn2D_3DObject::Aim(int32_t x, int32_t y, int32_t z) {
    AimObject(m_object, float(x), float(y), float(z));
}
