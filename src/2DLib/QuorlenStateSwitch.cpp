/*
 * Keeps pictures and states in separate lists joined by index. m_values and m_statePictures run in
 * parallel, and a state's picture entry is an index into m_pictures, or -1 for none. Load fills
 * only the pictures, while Create fills both lists. Clicks and keys go through Step, which moves
 * m_current round the states, and Draw follows m_current to the state's picture. With m_current at
 * -1 no state is selected and no picture is drawn.
 */
#include "2DLib/QuorlenStateSwitch.h"

#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
// Left 2, right 1, top 2, bottom 1.
constexpr uint16_t kDefaultDecoration = 0x1212;
// More pictures than this in one section is a broken file.
constexpr int32_t kMaxStatePictures = 256;
} // namespace

CQuorlenStateSwitch::CQuorlenStateSwitch() {
    Init();
}

CString CQuorlenStateSwitch::GetClassName() const {
    return CString("CQuorlenStateSwitch");
}

void CQuorlenStateSwitch::Init() {
    CDrawable::Init();
    m_pictures.clear();
    m_values.clear();
    m_statePictures.clear();
    m_decoration = kDefaultDecoration;
    m_current = -1;
}

// Drops the pictures and states of an earlier load, so the owner has to add its states after this
// call. Section -1 reads "State0".
bool CQuorlenStateSwitch::Load(const char* file, int32_t section) {
    Init();
    file = ini2d::FileOrDefault(file);
    if (section == -1) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "State%d", section);
    int32_t a = 1, b = 1;
    if (ParseIntPair(ini2d::GetString(name, "Size", "1 1", file).c_str(), true, a, b)) SetSize(a, b, 1);
    a = b = 0;
    if (ParseIntPair(ini2d::GetString(name, "Pos", "0 0", file).c_str(), false, a, b)) SetOffset(a, b);
    int32_t count = g_IniCache.GetInt(name, "Count", 0, file);
    if (count < 0) count = 0;
    if (count > kMaxStatePictures) count = kMaxStatePictures;
    for (int32_t n = 0; n < count; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "ID%d", n);
        const int32_t id = g_IniCache.GetInt(name, key, 0, file);
        std::snprintf(key, sizeof key, "File%d", n);
        std::string pictureFile = ini2d::GetString(name, key, "./scripts/default.ini", file);
        // In an entry with quotes only the first token is the file name; one without quotes is
        // taken whole.
        if (pictureFile.find('"') != std::string::npos) {
            const std::vector<std::string> tokens = ini2d::SplitTokens(pictureFile, true);
            pictureFile = tokens.empty() ? std::string() : tokens.front();
        }
        AddImage(pictureFile.c_str(), id);
    }
    LoadSounds(file, name);
    LoadTooltips(file, name);
    SetVisible(true);
    Enable(true);
    SetID(section);
    return true;
}

// A failed load still takes up a slot, so the entry from File2 keeps index 2 even if File1 could
// not be read.
int32_t CQuorlenStateSwitch::AddImage(const char* file, int32_t id) {
    auto picture = std::make_unique<C2DAnimation>();
    if (!picture->Load(file, id)) picture.reset();
    m_pictures.push_back(std::move(picture));
    return GetImageCount() - 1;
}

int32_t CQuorlenStateSwitch::FindImage(int32_t id) const {
    for (int32_t i = 0; i < GetImageCount(); ++i)
        if (m_pictures[i] && m_pictures[i]->GetID() == id) return i;
    return -1;
}

// Null stands for an index out of range as well as for a picture that failed to load, so callers
// need one test for both.
C2DAnimation* CQuorlenStateSwitch::GetImage(int32_t index) const {
    return index >= 0 && index < GetImageCount() ? m_pictures[index].get() : nullptr;
}

int32_t CQuorlenStateSwitch::GetStatePicture(int32_t state) const {
    return state >= 0 && state < GetStateCount() ? m_statePictures[state] : -1;
}

int32_t CQuorlenStateSwitch::RemoveImage(int32_t id) {
    const int32_t index = FindImage(id);
    if (index == -1) return -1;
    m_pictures.erase(m_pictures.begin() + index);
    // States keep pointing at the same pictures: later indexes move down by one, and states
    // of the removed picture show none.
    for (int32_t& p : m_statePictures) {
        // Removing picture 1 turns the state entries 0, 1, 2 into 0, -1, 1.
        if (p == index)
            p = -1;
        else if (p > index)
            --p;
    }
    if (index >= GetStateCount()) {
        m_current = GetStateCount() - 1;
        Invalidate();
    }
    return GetImageCount() - 1;
}

// Zero is refused because GetCurrentValue answers 0 for "no state". The picture is looked up now
// and not again, so it must have been added before; an unknown id leaves the state without a
// picture. Adding a state does not select it.
int32_t CQuorlenStateSwitch::AddState(int32_t pictureId, uintptr_t value) {
    if (value == 0) return -1;
    m_values.push_back(value);
    m_statePictures.push_back(FindImage(pictureId));
    return GetStateCount() - 1;
}

int32_t CQuorlenStateSwitch::RemoveState(int32_t n, uintptr_t value) {
    if (value == 0 || n < 0) return -1;
    const int32_t index = FindState(value);
    if (index == -1) return -1;
    // Both lists lose the same index, or the states behind it would show each other's pictures.
    m_values.erase(m_values.begin() + index);
    m_statePictures.erase(m_statePictures.begin() + index);
    // The current state stays a valid index (or -1).
    if (m_current >= GetStateCount()) {
        m_current = GetStateCount() - 1;
        Invalidate();
    }
    return GetStateCount() - 1;
}

// With duplicate values the first state wins, and RemoveState therefore removes that one.
int32_t CQuorlenStateSwitch::FindState(uintptr_t value) const {
    for (int32_t i = 0; i < GetStateCount(); ++i)
        if (m_values[i] == value) return i;
    return -1;
}

uintptr_t CQuorlenStateSwitch::GetCurrentValue() const {
    return m_current >= 0 && m_current < GetStateCount() ? m_values[m_current] : 0;
}

// -1 is allowed and deselects; any other index must belong to an existing state, or the current
// one stays.
bool CQuorlenStateSwitch::SetCurrentState(int32_t i) {
    if (i >= GetStateCount() || i < -1) return false;
    m_current = i;
    Invalidate();
    return true;
}

// The pictures stay loaded, so new states can refer to them at once.
void CQuorlenStateSwitch::ClearStates() {
    m_values.clear();
    m_statePictures.clear();
    m_current = -1;
}

void CQuorlenStateSwitch::Create(const StateSwitchRecord& r) {
    Init();
    SetID(r.id);
    SetSize(Point3{r.size[0], r.size[1], r.size[2]});
    SetOffset(Point3{r.offset[0], r.offset[1], r.offset[2]});
    m_decoration = static_cast<uint16_t>(r.decoration);
    int32_t count = r.count;
    // A record with a count but without one of its three arrays is treated as empty, since the
    // loop reads all of them.
    if (count > 0 && (!r.files || !r.pictureIds || !r.stateBlocks)) count = 0;
    for (int32_t n = 0; n < count; ++n) {
        AddImage(r.files[n], r.pictureIds[n]);
        // The value is the address of the state's 32-byte block, so state 2 gets stateBlocks + 64.
        // The blocks stay the caller's.
        AddState(n, reinterpret_cast<uintptr_t>(r.stateBlocks + size_t(n) * 32));
    }
    SetVisible(true);
    Enable(true);
}

// Wraps at both ends: with three states, +1 from 2 gives 0 and -1 from 0 gives 2. From -1 a
// forward step selects state 0. Without states a forward step does nothing and a backward one
// gives -1.
void CQuorlenStateSwitch::Step(int32_t delta) {
    const int32_t count = GetStateCount();
    int32_t next = m_current + delta;
    if (delta > 0) {
        if (count == 0) return;
        if (next >= count) next = 0;
    } else if (next < 0) {
        next = count - 1;
    }
    m_current = next;
    Invalidate();
}

void CQuorlenStateSwitch::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    // Tested after the base class has handled the event, so a focus change made there already
    // counts for this click.
    if (!HasFocus()) return;
    if (code == kMouseLeftUp)
        Step(1);
    else if (code == kMouseRightUp)
        Step(-1);
}

void CQuorlenStateSwitch::OnKey(UINT, UINT, UINT) {
    if (!HasFocus()) return;
    // Only the lowest bit is cleared, so if the second one is still set, the next call steps
    // again.
    if (g_KeyTable[VK_SPACE] & 3) {
        g_KeyTable[VK_SPACE] &= static_cast<uint8_t>(~1u);
        Step(1);
    }
}

void CQuorlenStateSwitch::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (GetID() == -1 || !IsVisible()) return;
    CDrawable::Draw(dest, x, y, z);
    const int32_t prevDest = ryn_SetRenderDest(dest);
    const uint32_t prevBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t prevColour = ryn_SetConstantColor(0x80000000u);
    ryn_SetTextMode(RYN_TEXT_CENTRE);
    const int32_t picture = GetStatePicture(m_current);
    // No selected state, a state without a picture and a picture that failed to load all end in
    // null here and draw nothing.
    if (C2DAnimation* p = GetImage(picture)) p->Draw(dest, x + m_pos.x, y + m_pos.y, z);
    ryn_SetConstantColor(prevColour);
    ryn_SetBlendMode(prevBlend);
    ryn_SetRenderDest(prevDest);
}
