#pragma once
// The widget set's modal message box: up to ten lines of text, an optional picture at the
// left and one or two clickable labels ("Ok"; "Ok" and "Abbruch"; "Ja" and "Nein"). It sizes
// itself to its text, centres itself on the display, runs modally and answers which label
// was clicked (1 for the first, 2 for the second).
#include <cstdint>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenDialog.h"
#include "2DLib/QuorlenTextBox.h"
#include "2DLib/TextEntry.h"
#include "CString.h"

inline constexpr int32_t kMessageBoxLines = 10;
inline constexpr int32_t kMessageBoxOk = 0;
inline constexpr int32_t kMessageBoxOkCancel = 1;
inline constexpr int32_t kMessageBoxYesNo = 2;

class CQuorlenMessageBox : public CQuorlenDialog {
public:
    CQuorlenMessageBox();
    // Init first, so the picture and the lines are released.
    ~CQuorlenMessageBox() override;

    CString GetClassName() const override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    int32_t GetModalResult() override { return m_result; }

    void Init();
    // Lays the box out (Prepare), runs it modally and answers the clicked label's result.
    int32_t Show(const CString& text, int32_t buttonSet, int32_t font, const char* pictureFile,
                 int32_t pictureId);
    int32_t ShowText(const char* text, int32_t buttonSet, int32_t font, const char* pictureFile,
                     int32_t pictureId);
    int32_t ShowResource(uint32_t stringId, int32_t buttonSet, int32_t font, const char* pictureFile,
                         int32_t pictureId);
    // Everything Show does before the modal loop.
    void Prepare(const CString& text, int32_t buttonSet, int32_t font, const char* pictureFile,
                 int32_t pictureId);

    int32_t GetLineCount() const { return m_lineCount; }
    int32_t GetButtonSet() const { return m_buttonSet; }
    int32_t GetResult() const { return m_result; }
    CQuorlenTextBox& GetLine(int32_t i) { return m_lines[i]; }
    CQuorlenTextBox& GetLabel(int32_t i) { return m_labels[i]; }
    C2DAnimation& GetPicture() { return m_picture; }

private:
    C2DAnimation m_picture;
    CQuorlenTextBox m_lines[kMessageBoxLines];
    CTextEntry m_lineEntries[kMessageBoxLines];
    CQuorlenTextBox m_labels[3];
    CTextEntry m_labelEntries[3];
    int32_t m_lineCount = 0;
    int32_t m_buttonSet = 0;
    int32_t m_result = -1;
};
