/*
 * Limits drawing to the overlap of a given rectangle and the clip rectangle already in force. The
 * destructor puts a previous rectangle back, so nested objects must end in reverse order, as
 * scopes do.
 */
#pragma once
#include <algorithm>
#include <cstdint>

#include "2DLib/GraphicsBinding.h"

// Narrows the clipping to a rectangle while it lives.
class ClipTo {
public:
    ClipTo(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        m_had = ryn_GetClipRect_r(&m_old) != 0;
        RynRect r{left, top, right, bottom};
        if (m_had) {
            // An old clip of 0..100 and a request of 50..200 leave 50..100.
            r.left = std::max(r.left, m_old.left);
            r.top = std::max(r.top, m_old.top);
            r.right = std::min(r.right, m_old.right);
            r.bottom = std::min(r.bottom, m_old.bottom);
        }
        ryn_SetClipRect_r(&r);
    }
    ~ClipTo() {
        if (m_had) ryn_SetClipRect_r(&m_old);
    }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    RynRect m_old{0, 0, 0, 0};
    bool m_had = false;
};
