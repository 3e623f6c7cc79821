#pragma once
// What the small information dialogs of the buildings share: a bordered parchment with a
// close button, created once per game by the hub. The dialogs' own contents come with each
// building; until then a dialog opens to its frame and close button.
#include <cstdint>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/DialogBackground.h"

class CInfoDialog : public CDialogBG {
public:
    // `loads`: the dialog reads a layout (town info, arsenal, rival kontor); the others read
    // nothing and answer false. `textures`: it holds the layout file's texture list.
    CInfoDialog(bool loads, bool textures);
    ~CInfoDialog() override;

    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Update() override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    // The anchor cell of the building the dialog was opened for; the dialog takes it over.
    void SetAnchor(int32_t* anchor);
    const int32_t* GetAnchor() const { return m_anchor; }
    void ReleaseControls();

    CQuorlenButton& GetCloseButton() { return m_closeButton; }
    bool HoldsTextures() const { return m_texturesHeld; }

protected:
    bool m_loads;
    bool m_usesTextures;
    bool m_texturesHeld = false;
    std::string m_textureFile;
    CQuorlenButton m_closeButton;
    int32_t* m_anchor = nullptr;
};
