#pragma once
// The one-line text entry at the bottom of the town view: the chat line of a network game.
// The hub opens it with Enter and reads the typed line when it closes it.
#include <cstdint>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextEntry.h"

// The characters that name fields accept (code page 1252).
inline constexpr const char* kSaveNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";
// What the chat line takes besides them; \xA7 is the section sign.
inline constexpr const char* kChatPunctuation = "!\"\xA7$%&/()=?'#\\+*~_-:.;,<>|{[]}";
// Height of the entry line in pixels.
inline constexpr int32_t kTextEntryHeight = 18;

class CTextEntryParchment : public CParchmentBase {
public:
    CTextEntryParchment() = default;
    ~CTextEntryParchment() override;

    // The edit box's own section of that file and number; hidden afterwards.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    // The edit box draws the text.
    void Draw(int32_t, int32_t = 0, int32_t = 0, int32_t = 0) override {}
    void SetDirtyRect(const RECT&) override {}
    void Update() override {}
    void Clip() override {}
    void Close() override;
    void Open() override;

    // The line's place and width, for the window and its edit box alike.
    void Place(const Point3& pos, int32_t width);

    const CString& GetText() const { return m_edit.GetText(); }
    CQuorlenEditBox& GetEditBox() { return m_edit; }

private:
    CQuorlenEditBox m_edit;
    CTextEntry m_entry;
    CScreen* m_screen = nullptr;
};
