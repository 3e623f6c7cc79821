/*
 * Turns a message box request into a line on stderr and, where someone can see it, an SDL box.
 * Both public calls end in ShowBox, which converts and prints the strings first, then reads the
 * type's bits as button set, icon and default button. The default button is settled before the
 * display is checked, because it is the answer on each path where nobody can choose.
 */
#include "MessageBox.h"

#include <SDL.h>

#include "Window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Code points of 0x80..0x9F in code page 1252; 0 marks the five unassigned bytes.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Three bytes are enough here: code page 1252 and the replacement character stay below 0x10000.
// The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The terminal and SDL both want UTF-8; unassigned bytes become the replacement character.
std::string Cp1252ToUtf8(const char* text) {
    std::string out;
    // A null text counts as empty, which lets AfxMessageBox pass no caption.
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        char32_t cp = *p;
        // Only 0x80..0x9F need the table; the other bytes equal their code point.
        if (cp >= 0x80 && cp < 0xA0) cp = kCp1252High[cp - 0x80] ? kCp1252High[cp - 0x80] : 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

bool HasRealDisplay() {
    // Asked first, since there is no current driver to name until the video subsystem runs.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

struct Button {
    int id;
    const char* label;
};

std::vector<Button> ButtonsOf(UINT type) {
    // An unknown button set falls to a single OK, so the list is never empty and index 0 stays
    // valid.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

Uint32 SdlIconOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    // The question and asterisk icons share this kind, as SDL has no closer one.
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

int ShowBox(const char* text, const char* caption, UINT type) {
    const std::string utf8Text = Cp1252ToUtf8(text);
    const std::string utf8Caption = Cp1252ToUtf8(caption);
    std::string line = utf8Caption.empty() ? utf8Text : utf8Caption + ": " + utf8Text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);

    const std::vector<Button> buttons = ButtonsOf(type);
    size_t defaultIndex = (type >> 8) & 0xF;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: index 1, so IDNO. With MB_OK the same bit points past the
    // only button and falls back to it.
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    const int defaultId = buttons[defaultIndex].id;
    if (!HasRealDisplay()) return defaultId;

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape means Cancel, or No when Yes and No are the only buttons. OK alone and
        // Abort/Retry/Ignore get no Escape button.
        if (buttons[i].id == IDCANCEL || (buttons[i].id == IDNO && buttons.size() == 2))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    // The box only points at the strings and the button array, so these must outlive the SDL call.
    SDL_MessageBoxData box{};
    box.flags = SdlIconOf(type);
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    {
        // The inner block ends this guard's life as soon as the box closes, on the error return
        // too.
        ScopedWaitWithoutPump wait;
        if (SDL_ShowMessageBox(&box, &chosen) != 0) return defaultId;
    }
    if (chosen < 0) {
        // Closed without a button: as Escape would have answered.
        for (const SDL_MessageBoxButtonData& b : data) {
            if (b.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) return b.buttonid;
        }
        return defaultId;
    }
    return chosen;
}

} // namespace

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
    return ShowBox(text, nullptr, type);
}

int MessageBoxA(void* /*window*/, const char* text, const char* caption, UINT type) {
    return ShowBox(text, caption, type);
}
