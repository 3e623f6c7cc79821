/*
 * Builds a modal message box around a text of one or more lines, with an optional picture and one
 * or two text labels that act as buttons. The text and string-table variants funnel into Show,
 * which runs Prepare for content and layout and then enters DoModal. A left-button release over an
 * enabled label stores that label's number in m_result, which Init sets back to -1. The button set
 * index ties the steps together: it picks the captions in Prepare and the results in the mouse
 * handler.
 */
#include "2DLib/QuorlenMessageBox.h"

#include <string>

#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/StringTable.h"

namespace {
// Labels and results share an index. A result of 0 marks an unused slot, which the mouse handler
// skips; the second button gives 2 in both two-button sets.
struct ButtonSetInfo {
    const char* labels[3];
    int32_t results[3];
};
constexpr ButtonSetInfo kButtonSets[3] = {
    {{"Ok", "", ""}, {1, 0, 0}},
    {{"Ok", "Abbruch", ""}, {1, 2, 0}},
    {{"Ja", "Nein", ""}, {1, 2, 0}},
};

// An index outside 0 to 2 falls back to the single "Ok" set, so set 7 yields result 1.
const ButtonSetInfo& SetInfo(int32_t set) {
    return kButtonSets[set >= 0 && set < 3 ? set : 0];
}
} // namespace

CQuorlenMessageBox::CQuorlenMessageBox() {
    Init();
}

CQuorlenMessageBox::~CQuorlenMessageBox() {
    Init();
}

CString CQuorlenMessageBox::GetClassName() const {
    return CString("CQuorlenMessageBox");
}

void CQuorlenMessageBox::Init() {
    CQuorlenDialog::Init();
    m_picture.Reset();
    for (int32_t i = 0; i < kMessageBoxLines; ++i) {
        m_lines[i].Init();
        m_lineEntries[i].Clear();
        m_lines[i].SetUserData(&m_lineEntries[i]);
    }
    m_lineCount = 0;
    m_buttonSet = 0;
    m_result = -1;
}

void CQuorlenMessageBox::Prepare(const CString& text, int32_t set, int32_t f, const char* pictureFile,
                                 int32_t pictureId) {
    // Drops the lines, picture and result of an earlier use, so one object can be shown
    // repeatedly.
    Init();
    if (f > 5) f = 0;
    bool loaded = false;
    if (pictureId != -1 && pictureFile && *pictureFile) loaded = m_picture.Load(pictureFile, pictureId);

    const CRynFont* font = GetFont(f);
    const int32_t F = font ? font->GetHeight() : 0;
    const std::string all = text.GetString();
    int32_t M = 0;
    size_t start = 0;
    m_lineCount = 0;
    // Splits at newlines; text beyond kMessageBoxLines lines is dropped. Empty text still gives
    // one blank line, and "a\n" gives "a" plus a blank one.
    while (m_lineCount < kMessageBoxLines) {
        const size_t nl = all.find('\n', start);
        const std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        CQuorlenTextBox& box = m_lines[m_lineCount];
        box.SetFont(f);
        box.SetDecoration(uint16_t(0));
        box.SetBackground(0x00ffffffu);
        box.SetTextColor(0xffaaaaaau);
        box.SetText(line.c_str());
        const int32_t width = font ? font->GetTextWidth(line) : 0;
        if (width > M) M = width;
        ++m_lineCount;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (M == 0) M = 10;

    Point3 pic;
    m_picture.GetSize(pic);
    const int32_t lineH = F + 10;
    // With a font height of 16, two lines and a widest line of 200, lineH is 26 and the box 250 x
    // 92; the text block starts at 20, 20. A 32 x 32 picture enlarges the box to 292 x 134.
    int32_t W = M + 50;
    int32_t H = m_lineCount * lineH + 40;
    if (pic.y > 0 || pic.x > 0) {
        W += pic.x + 10;
        H += pic.y + 10;
    }
    for (int32_t i = 0; i < m_lineCount; ++i) {
        m_lines[i].SetSize(M + 10, lineH, 0);
        AddChildAt(&m_lines[i], Point3{(W - (M + 10)) / 2, (H - m_lineCount * lineH) / 2 + i * lineH, 0});
    }
    if (loaded) {
        Point3 at{5, pic.y > 0 ? (H - pic.y) / 2 : 0, 0};
        if (at.y < 0) at = Point3{};
        AddChildAt(&m_picture, at);
    }
    CDrawable::SetSize(W, H, m_size.z);
    Invalidate();
    CDrawable::SetPosition((GetDisplayWidth() - W) / 2, (GetDisplayHeight() - H) / 2, m_pos.z);

    m_buttonSet = set;
    const ButtonSetInfo& info = SetInfo(set);
    // Init does not reset the labels itself, so all three are hidden and disabled here before the
    // chosen set turns its own back on.
    for (int32_t i = 0; i < 3; ++i) {
        CQuorlenTextBox& label = m_labels[i];
        m_labelEntries[i].Clear();
        label.SetUserData(&m_labelEntries[i]);
        label.SetFont(f);
        label.SetText(info.labels[i]);
        label.SetBackground(0);
        label.SetTextColor(0xffaaaaaau);
        label.SetTextHLColor(0xffffffffu);
        label.SetDecoration(uint16_t(0));
        label.SetVisible(false);
        label.Enable(false);
    }
    const int32_t w1 = font ? font->GetTextWidth(info.labels[0]) : 0;
    const int32_t w2 = font ? font->GetTextWidth(info.labels[1]) : 0;
    const int32_t labelY = H - F - 7;
    if (set == kMessageBoxOkCancel || set == kMessageBoxYesNo) {
        m_labels[0].SetSize(w1 + 4, F + 2, 0);
        m_labels[1].SetSize(w2 + 4, F + 2, 0);
        for (int32_t i = 0; i < 2; ++i) {
            m_labels[i].SetVisible(true);
            m_labels[i].Enable(true);
        }
        // For W = 250 and caption widths 20 and 50, the labels start at 82 and 110; the first is
        // 24 wide, leaving a gap of 4.
        const int32_t x = W / 2 - (w1 + w2) / 2 - 8;
        AddChildAt(&m_labels[0], Point3{x, labelY, 0});
        AddChildAt(&m_labels[1], Point3{x + w1 + 8, labelY, 0});
    } else {
        m_labels[0].SetSize(w1 + 2, F + 2, 0);
        m_labels[0].SetVisible(true);
        m_labels[0].Enable(true);
        AddChildAt(&m_labels[0], Point3{W / 2 - w1 / 2 - 2, labelY, 0});
    }
}

int32_t CQuorlenMessageBox::Show(const CString& text, int32_t set, int32_t font, const char* pictureFile,
                                 int32_t pictureId) {
    Prepare(text, set, font, pictureFile, pictureId);
    return DoModal();
}

int32_t CQuorlenMessageBox::ShowText(const char* text, int32_t set, int32_t font, const char* pictureFile,
                                     int32_t pictureId) {
    // Null text is shown as an empty message.
    const CString copy(text ? text : "");
    return Show(copy, set, font, pictureFile, pictureId);
}

int32_t CQuorlenMessageBox::ShowResource(uint32_t stringId, int32_t set, int32_t font,
                                         const char* pictureFile, int32_t pictureId) {
    return Show(TableString(stringId), set, font, pictureFile, pictureId);
}

void CQuorlenMessageBox::OnMouseEvent(POINT pt, int32_t code) {
    CScreen::OnMouseEvent(pt, code);
    if (code != kMouseLeftUp) return;
    const ButtonSetInfo& info = SetInfo(m_buttonSet);
    // The screen makes the child under the mouse its hover child only after this call.
    const int32_t hover = GetHoverChild() != -1 ? GetHoverChild() : GetUnderMouseIndex();
    // Compares addresses rather than fixed child indices, because the number of text lines and the
    // picture vary between messages. A release elsewhere leaves m_result unchanged.
    for (int32_t i = 0; i < 3; ++i) {
        CQuorlenTextBox& label = m_labels[i];
        if (hover >= 0 && GetChild(hover) == &label && label.IsEnabled() && info.results[i] != 0)
            m_result = info.results[i];
    }
}
