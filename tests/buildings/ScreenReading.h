#pragma once
// Reading a building screen as the player sees it: the layout faults of what it draws now, with
// the widgets it shows, and a list scrolled to its end as a drag of the bar would leave it.
#include <functional>
#include <string>
#include <vector>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "buildings/BuildingScreen.h"
#include "gamescreen/ScrolledList.h"
#include "support/LayoutCheck.h"

// The faults of the screen drawn on a width x height display: every text inside the frame, in
// the widget it is written on, and no widget shown from `firstChild` on over another.
inline std::vector<std::string> ShownScreenFaults(CBuildingScreen& screen, CScreen& hub, int32_t firstChild,
                                                  int32_t width, int32_t height) {
    const int32_t x = screen.GetX(), y = screen.GetY();
    std::vector<LayoutBox> boxes{{"the frame", {x, y, x + kBuildingScreenWidth, y + kBuildingScreenHeight}}};
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    screen.Draw(RYN_BACK_BUFFER);
    for (int32_t i = firstChild; i < hub.GetChildCount(); ++i) {
        CDrawable* d = hub.GetChild(i);
        if (!d || d == &screen || !d->IsVisible()) continue;
        d->Draw(RYN_BACK_BUFFER);
        boxes.push_back({"widget " + std::to_string(i) + " (" +
                             std::string(static_cast<const char*>(d->GetClassName())) + ")",
                         {d->GetX(), d->GetY(), d->GetX() + d->GetWidth(), d->GetY() + d->GetHeight()}});
    }
    return LayoutFaults(recorder.Texts(), boxes, width, height);
}

// The texts the screen draws now.
inline std::vector<std::string> DrawnTexts(CDrawable& screen) {
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    screen.Draw(RYN_BACK_BUFFER);
    std::vector<std::string> texts;
    for (const DrawnText& t : recorder.Texts())
        texts.push_back(t.text);
    return texts;
}

inline bool AnyTextHas(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Moves the list's bar to its end and runs frames until the list has followed it.
inline void ScrollToEnd(CScrollList& list, const std::function<void()>& frame) {
    CQ9Scrollbar& bar = list.GetScrollbar();
    bar.SetPosition(bar.GetContent() - bar.GetPage());
    for (int32_t i = 0; i < 3; ++i)
        frame();
}
