#pragma once
// A widget that cycles through a list of states, each shown by one of its pictures; a click
// (left release) or Space moves to the next state, a right release to the previous one, while
// it has the focus. The owner adds the states with a non-zero value each and polls
// GetCurrentValue.
#include <cstdint>
#include <memory>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"

// What Create takes.
struct StateSwitchRecord {
    int32_t id = -1;
    int32_t size[3] = {};
    int32_t offset[3] = {};
    uint32_t decoration = 0;
    int32_t count = 0;
    const char* const* files = nullptr;
    const int32_t* pictureIds = nullptr;
    // count blocks of 32 bytes; the switch keeps only their addresses as state values.
    uint8_t* stateBlocks = nullptr;
};

class CQuorlenStateSwitch : public CDrawable {
public:
    CQuorlenStateSwitch();
    ~CQuorlenStateSwitch() override = default;

    CString GetClassName() const override;
    // Section "State%d"; creates the pictures, not the states. Always true.
    bool Load(const char* file, int32_t section) override;
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    void Init();
    // The new picture's index; a picture that fails to load stays as an empty entry.
    int32_t AddImage(const char* file, int32_t id);
    int32_t RemoveImage(int32_t id);
    int32_t FindImage(int32_t id) const;
    // -1 for value 0.
    int32_t AddState(int32_t pictureId, uintptr_t value);
    int32_t RemoveState(int32_t n, uintptr_t value);
    int32_t FindState(uintptr_t value) const;
    uintptr_t GetCurrentValue() const;
    int32_t GetCurrentState() const { return m_current; }
    int32_t GetStateCount() const { return static_cast<int32_t>(m_values.size()); }
    int32_t GetImageCount() const { return static_cast<int32_t>(m_pictures.size()); }
    C2DAnimation* GetImage(int32_t index) const;
    int32_t GetStatePicture(int32_t state) const;
    bool SetCurrentState(int32_t i);
    void ClearStates();
    uint16_t GetDecoration() const { return m_decoration; }
    void SetDecoration(uint16_t word) { m_decoration = word; }
    void Create(const StateSwitchRecord& record);

private:
    void Step(int32_t delta);

    std::vector<std::unique_ptr<C2DAnimation>> m_pictures;
    std::vector<uintptr_t> m_values;
    std::vector<int32_t> m_statePictures;
    uint16_t m_decoration = 0x1212;
    int32_t m_current = -1;
};
