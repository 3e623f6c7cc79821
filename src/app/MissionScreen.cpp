#include "app/MissionScreen.h"

namespace {
constexpr int32_t kPictureSection = 4;
} // namespace

CMissionScreen::CMissionScreen() : CFrontEndScreen(kPictureSection, "Missions and tutorial", true) {
    SetNotice("(no missions available)");
}

void CMissionScreen::Prepare(int32_t section) {
    m_section = section;
    Invalidate();
}
