#include "app/CampaignScreen.h"

namespace {
constexpr int32_t kPictureSection = 4;
} // namespace

CCampaignScreen::CCampaignScreen() : CFrontEndScreen(kPictureSection, "Campaign", true) {
    SetNotice("(no campaigns available)");
}

void CCampaignScreen::Prepare() {
    Invalidate();
}
