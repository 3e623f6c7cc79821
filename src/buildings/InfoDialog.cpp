#include "buildings/InfoDialog.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "buildings/BuildingScreen.h"

CInfoDialog::CInfoDialog(bool loads, bool textures) : m_loads(loads), m_usesTextures(textures) {
    // The dialogs that read no layout start with a plain close button, hidden.
    if (!m_loads) {
        m_closeButton.Init();
        SetVisible(false);
    }
}

CInfoDialog::~CInfoDialog() {
    ReleaseControls();
}

bool CInfoDialog::Load(const char* file, int32_t /*number*/) {
    if (!m_loads || !file) return false;
    if (m_usesTextures && !m_texturesHeld) {
        m_textureFile = file;
        m_texturesHeld = g_TextureList.Load(file, kBuildingTextureOwner);
    }
    m_closeButton.Load("./scripts/buttons.ini", 5);
    SetVisible(false);
    return true;
}

void CInfoDialog::Update() {
    CDialogBG::Update();
    if (m_closeButton.WasClicked()) Close();
}

void CInfoDialog::Close() {
    CDialogBG::Close();
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        screen->RemoveChild(this);
        screen->RemoveChild(&m_closeButton);
    }
    SetVisible(false);
    delete[] m_anchor;
    m_anchor = nullptr;
}

void CInfoDialog::SetAnchor(int32_t* anchor) {
    delete[] m_anchor;
    m_anchor = anchor;
}

void CInfoDialog::ReleaseControls() {
    if (IsOpen() || HasTileMap()) Close();
    m_closeButton.Init();
    delete[] m_anchor;
    m_anchor = nullptr;
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), kBuildingTextureOwner);
    m_texturesHeld = false;
}
