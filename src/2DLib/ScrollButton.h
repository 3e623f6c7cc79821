#pragma once
// A button that the screen can drag along a vertical track: the thumb of the game scroll bar.
#include <cstdint>

#include "2DLib/QuorlenButton.h"

class CScrollButton : public CQuorlenButton {
public:
    CScrollButton();
    ~CScrollButton() override = default;

    CString GetClassName() const override;
    void Init() override;
    // While dragged, x stays on the track and y within the track's length.
    void OnMouseEvent(POINT pt, int32_t code) override;
    void CopyTo(CQuorlenButton& target) const override;

    // Called once the button has been placed at the top of its track.
    void SetTarget(int32_t length);
    int32_t GetTrackLength() const { return m_trackLength; }
    int32_t GetTrackX() const { return m_trackX; }
    int32_t GetTrackTop() const { return m_trackTop; }

private:
    int32_t m_trackLength = 0;
    int32_t m_trackX = 0;
    int32_t m_trackTop = 0;
    int32_t m_trackZ = 0;
};
