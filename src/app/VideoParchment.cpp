/*
 * Shows a parchment window for a game event: a video or still picture, with heading and body text
 * below. A request runs through Open, which either places the window or sets m_deferred, and then
 * PlayEventVideo, which reads that flag to show the request, queue it, post it as news or run an
 * outside film player. m_request holds the shown request, and its kind picks the picture, sound,
 * texts and what happens on closing. Update advances the video and polls the buttons, Draw paints
 * from the same state, and Close hands on the result and clears it. PlayQueued later takes up
 * waiting requests, one per call.
 */
#include "app/VideoParchment.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "Time.h"
#include "app/Application.h"
#include "app/SoundSystem.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/ShipNamingDialog.h"
#include "gamescreen/TextBlockView.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

constexpr const char* kSection = "Video";
constexpr const char* kSoundFile = "scripts/sound.ini";
constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr const char* kFilm = "sound.cp0";
constexpr size_t kNameMax = 4096;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kChoiceTemplate = 4;
constexpr int32_t kCloseInset = 15;
constexpr int32_t kChoiceLift = 40;
constexpr uint32_t kVideoTextureFlags = 0x1000050;
constexpr int32_t kVideosOption = 7;
// The outside player gets the film's length and this much more before it is ended.
constexpr uint32_t kFilmMarginMs = 30000;
constexpr uint32_t kFilmUnknownMs = 120000;
// DrawFrame starts the edges 12 pixels in from the corner, lays 16 whole pieces across or 27 down,
// and ends each edge with a 6-pixel slice.
constexpr int32_t kFrameCorner = 12;
constexpr int32_t kFrameAcross = 16;
constexpr int32_t kFrameDown = 27;
constexpr int32_t kFrameSlice = 6;

bool LockTexture(uint32_t texture, uint32_t** pixels, int32_t* width, int32_t* height, int32_t* pitch) {
    RynLockInfo info{};
    // The out values are written only on success, so a caller must not read them after false.
    if (!ryn_LockTexture(static_cast<int32_t>(texture), &info) || !info.pixels) return false;
    *pixels = info.pixels;
    *width = info.width;
    *height = info.height;
    *pitch = info.pitch;
    return true;
}

void UnlockTexture(uint32_t texture) {
    ryn_UnlockTexture(static_cast<int32_t>(texture));
}

uint32_t FrameClockNow() {
    // Time spent paused is taken out, so PlayFilm can hide a film's length from this clock by
    // adding it to pausedTime. The subtraction is unsigned and wraps harmlessly.
    return g_FrameClock.Now() - static_cast<uint32_t>(g_FrameClock.pausedTime);
}

bool SinglePlayer() {
    // GAMEKIND_NONE is excluded by name, so the range test does not depend on where that value
    // lies.
    return g_GameSettings.gameKind >= GAMEKIND_SINGLE && g_GameSettings.gameKind != GAMEKIND_NONE;
}

bool NetworkGame() {
    return g_GameSettings.gameKind == GAMEKIND_NETWORK_A || g_GameSettings.gameKind == GAMEKIND_NETWORK_B;
}

void ReleaseClock() {
    g_Session.SendCommand(MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, 0, TIME_FLOW_KEEP));
}

void PostNews(const std::string& caption) {
    if (g_pGameScreen && !caption.empty()) g_pGameScreen->PostWrappedNews(caption.c_str());
}

bool PieceSize(int32_t textureNumber, int32_t frame, int32_t& w, int32_t& h) {
    uint32_t texture = 0;
    TextureRect piece{0, 0, 0, 0};
    // Texture number 0 stands for no texture. On this exit w and h keep the caller's values.
    if (!textureNumber || !g_TextureList.GetPiece(textureNumber, frame, &texture, &piece)) return false;
    w = piece.width;
    h = piece.height;
    // An empty piece counts as missing. The tiling loops in Draw step by these sizes and would
    // never end with a step of 0.
    return w > 0 && h > 0;
}

// Part of a piece: its top-left `w` x `h` pixels at (x, y).
void DrawPiecePart(int32_t textureNumber, int32_t frame, int32_t x, int32_t y, int32_t w, int32_t h) {
    uint32_t texture = 0;
    TextureRect piece{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(textureNumber, frame, &texture, &piece)) return;
    // White leaves the texture's colours unchanged. Colour and source are global drawing state, so
    // both are put back afterwards for whoever draws next.
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    // A request larger than the piece is cut to the piece, so callers may pass all the room they
    // have left: a 64-pixel tile with 20 pixels left draws 20, with 200 left it draws 64.
    ryn_DrawBitmapRect(piece.x, piece.y, x, y, std::min(w, piece.width), std::min(h, piece.height));
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

} // namespace

CVideoParchment::CVideoParchment() : CParchmentBase("CParchmentBase") {}

CVideoParchment::~CVideoParchment() {
    // The buttons are members of this object, so they must leave the screens' child lists before
    // they are destroyed. Textures are unloaded only if Load really got them.
    StopPicture();
    RemoveControls();
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), kVideoTextureOwner);
}

bool CVideoParchment::Load(const char* file, int32_t /*number*/) {
    MAVQ_Init(nullptr);
    MAVQ_TextureAccess access;
    access.lock = LockTexture;
    access.unlock = UnlockTexture;
    MAVQ_SetTextureAccess(access);
    // Films keep the game's time: they stand still while the frame clock does.
    MAVQ_SetClock(FrameClockNow);
    m_close.Load(kButtonFile, kCloseTemplate);
    m_continue.Load(kButtonFile, kChoiceTemplate);
    m_quit.Load(kButtonFile, kChoiceTemplate);
    m_continue.SetText("continue playing");
    m_quit.SetText("quit");
    // The buttons stay hidden until they have a position: Open shows the close button,
    // PlaceChoiceButtons the other two.
    for (CQuorlenButton* b : {&m_close, &m_continue, &m_quit})
        b->SetVisible(false);
    SetSize(kVideoWidth, kVideoHeight, 0);
    SetVisible(false);
    // Without a file the window still works as an object, but no pictures, names or sounds are
    // read.
    if (!file) return true;
    // Textures are taken once, however often Load runs; m_textureFile remembers which file the
    // destructor has to give back.
    if (!m_texturesHeld) {
        m_texturesHeld = g_TextureList.Load(file, kVideoTextureOwner);
        if (m_texturesHeld) m_textureFile = file;
    }
    // The lower bound matters as much as the upper: a negative count cast to size_t would ask
    // assign for a huge vector.
    const int32_t entries = std::clamp(g_IniCache.GetInt(kSection, "Anims", 0, file), 0, kVideoMaxEntries);
    m_backgroundTexture = g_IniCache.GetInt(kSection, "BGID", 0, file);
    m_frameTexture = g_IniCache.GetInt(kSection, "RahmenID", 0, file);
    m_parchmentTexture = g_IniCache.GetInt(kSection, "PergamentID", 0, file);
    // Both lists have one entry per request kind and must keep the same length, since
    // GetEntryCount bounds the index into either.
    m_videoNames.assign(static_cast<size_t>(entries), std::string());
    m_closingPictures.assign(static_cast<size_t>(entries), 0);
    std::vector<char> buffer(kNameMax);
    // Kind 3 reads "Name3" for its video and "Schluss3" for the still picture shown when no video
    // runs.
    for (int32_t i = 0; i < entries; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Name%i", i);
        g_IniCache.GetString(kSection, key, "", buffer.data(), static_cast<uint32_t>(buffer.size()), file);
        m_videoNames[static_cast<size_t>(i)] = buffer.data();
        std::snprintf(key, sizeof key, "Schluss%i", i);
        m_closingPictures[static_cast<size_t>(i)] = g_IniCache.GetInt(kSection, key, 0, file);
    }
    // Sounds come from a different file and have their own fixed count, so a kind can have a sound
    // without having a video entry.
    for (int32_t i = 0; i < kVideoKinds; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Video%i", i);
        g_IniCache.GetString("Videos", key, "", buffer.data(), static_cast<uint32_t>(buffer.size()),
                             kSoundFile);
        m_soundNames[i] = buffer.data();
    }
    // Clamping comes before the narrowing cast: 300 becomes 255, where the cast alone would wrap
    // it to 44.
    m_volume = static_cast<uint8_t>(
        std::clamp(g_IniCache.GetInt("Videos", "Volume", kVideoDefaultVolume, kSoundFile), 0, 255));
    return true;
}

bool CVideoParchment::IsShown() const {
    return IsVisible() && IsOpen();
}

bool CVideoParchment::IsEndKind() const {
    // These kinds offer "continue playing" and "quit", and closing their window reports a game
    // end. PlayEventVideo repeats the list in keepsWindow; the two must stay in step.
    const int32_t k = m_request.kind;
    return k == 15 || k == 16 || k == 25 || k == 26;
}

RECT CVideoParchment::GetPictureRect() const {
    int32_t w = kVideoDefaultPictureWidth, h = kVideoDefaultPictureHeight;
    // The video's own size counts only while its texture exists, so the rectangle has to be taken
    // before StopPicture clears that state.
    if (m_playing && m_videoTexture) {
        w = m_info.width;
        h = m_info.height;
    }
    const int32_t left = m_pos.x + (m_size.x - kVideoPictureWidth) / 2;
    const int32_t top = m_pos.y + m_pictureOffset;
    return RECT{left, top, left + w + 2, top + h + 2};
}

void CVideoParchment::Clip() {
    const RECT r = GetScreenRect();
    ryn_SubClipRect_4i(r.left, r.top, r.right, r.bottom);
}

// Either opens the window or only sets m_deferred, and must therefore run before PlayEventVideo.
// `force` lifts the network game's restriction, but not an open parchment or a battle.
void CVideoParchment::Open(bool force) {
    const bool battle = g_pGameScreen && g_pGameScreen->GetMode() == kHubModeBattle;
    if (CParchmentBase::IsAnyOpen() || (NetworkGame() && !force) || battle) {
        m_deferred = 1;
        return;
    }
    m_deferred = 0;
    m_hub = ParchmentHubScreen();
    // The FindChild test keeps the window from being added twice to the same screen.
    if (m_hub && m_hub->FindChild(this) < 0) m_hub->AddChild(this);
    m_pictureOffset = kVideoPictureOffset;
    int32_t vw = GetDisplayWidth(), vh = GetDisplayHeight(), vx = 0, vy = 0;
    // The window is centred over the lightning view when there is one, otherwise over the whole
    // display.
    if (g_pLightningView) {
        vw = g_pLightningView->GetWidth();
        vh = g_pLightningView->GetHeight();
        vx = g_pLightningView->GetX();
        vy = g_pLightningView->GetY();
    }
    // The x position is rounded down to a multiple of 4, so 213 becomes 212. The max keeps a
    // window larger than the view at the view's left and top edge instead of outside it.
    const Point3 origin{(vx + std::max(0, (vw - m_size.x) / 2)) & ~3, vy + std::max(0, (vh - m_size.y) / 2),
                        kFixedParchmentDepth};
    CDrawable::SetPosition(origin);
    CParchmentBase::Open();
    SetVisible(true);
    Invalidate();
    g_ScreenList.InvalidateRect(GetScreenRect());
    // The close button sits 15 pixels in from the right and bottom edges. It has screen
    // coordinates of its own, so it must be placed again at each opening.
    m_close.CDrawable::SetPosition(Point3{origin.x + m_size.x - kCloseInset - m_close.GetWidth(),
                                          origin.y + m_size.y - kCloseInset - m_close.GetHeight(),
                                          kFixedParchmentDepth});
    m_close.Enable(true);
    m_close.SetVisible(true);
    if (m_hub && m_hub->FindChild(&m_close) < 0) m_hub->AddChild(&m_close);
}

void CVideoParchment::RequestEventVideo(int32_t kind, uint16_t first, uint16_t second, const char* text1,
                                        const char* text2) {
    if (kind < 0 || kind > kVideoFilmKind) return;
    Open(false);
    PlayEventVideo(kind, first, second, text1, text2);
}

// Decides what becomes of a request, in this order: videos switched off turns it into news, a
// deferred one is queued, a film goes to the outside player, and the rest appear in the window.
// Null texts count as empty.
void CVideoParchment::PlayEventVideo(int32_t kind, uint16_t first, uint16_t second, const char* text1,
                                     const char* text2) {
    if (kind < 0 || kind > kVideoFilmKind) return;
    // Taken before m_request is overwritten. It is false only if a request is already held and its
    // video is not running; the new one then starts without a video.
    const bool free = !(m_request.kind != kVideoNoKind && !m_playing);
    const bool videosOn = g_GameSettings.options[kVideosOption] == 1;
    VideoRequest r;
    r.kind = kind;
    r.first = first;
    r.second = second;
    r.text1 = text1 ? text1 : "";
    r.text2 = text2 ? text2 : "";
    // A deferred request must not replace m_request, which may still belong to the window on
    // screen.
    if (!m_deferred) m_request = r;
    // Tests the parameter and not IsEndKind, because m_request is not this request when it was
    // deferred. These kinds go ahead even with videos switched off, since they do more than show a
    // picture.
    const bool keepsWindow = kind == 15 || kind == 16 || kind == 25 || kind == 26 || kind == kVideoFilmKind;
    if (!videosOn && !keepsWindow) {
        PostNews(VideoCaption(r));
        // The window that opened for the request goes again; the clock is released once.
        if (!m_deferred) m_request = VideoRequest{};
        if (IsShown()) Close();
        if (SinglePlayer()) ReleaseClock();
        return;
    }
    if (m_deferred) {
        // Once the queue holds kVideoQueueLimit requests, further ones are dropped without news.
        if (m_queue.size() < kVideoQueueLimit) m_queue.push_back(std::move(r));
        return;
    }
    m_playing = free ? 1 : 0;
    if (kind == kVideoFilmKind) {
        // The request is cleared before Close, so that Close does not act on the film's kind. The
        // parchment is gone before the outside player starts; r keeps the data for the news line.
        m_request = VideoRequest{};
        m_playing = 0;
        if (IsShown()) Close();
        PlayFilm();
        PostNews(VideoCaption(r));
        return;
    }
    if (SinglePlayer()) {
        // The release goes first, so the clock-off command is the last one sent and holds while
        // the window is open.
        ReleaseClock();
        g_Session.SendCommand(MakeClockOffMessage());
    }
    if (IsEndKind()) PlaceChoiceButtons();
    // A missing or unusable video is no failure of the request: with m_playing at 0, Draw shows
    // the closing picture, and the sound still plays.
    if (m_playing && !StartPicture()) m_playing = 0;
    if (g_pSoundSystem && !m_soundNames[kind].empty())
        g_pSoundSystem->PlayVideoSound(m_soundNames[kind].c_str(), m_volume);
}

void CVideoParchment::PlaceChoiceButtons() {
    // The buttons stand 5 pixels either side of the centre line: with the centre at 400 and a
    // width of 100, "continue playing" starts at 295 and "quit" at 405. Uses m_pos, so Open must
    // have placed the window.
    const int32_t centre = m_pos.x + m_size.x / 2;
    const int32_t bottom = m_pos.y + m_size.y - kChoiceLift;
    m_continue.CDrawable::SetPosition(
        Point3{centre - 5 - m_continue.GetWidth(), bottom - m_continue.GetHeight(), kFixedParchmentDepth});
    m_quit.CDrawable::SetPosition(Point3{centre + 5, bottom - m_quit.GetHeight(), kFixedParchmentDepth});
    for (CQuorlenButton* b : {&m_continue, &m_quit}) {
        b->Enable(true);
        b->SetVisible(true);
        if (m_hub && m_hub->FindChild(b) < 0) m_hub->AddChild(b);
    }
}

// Opens the video for m_request's kind and creates a texture of exactly its size. On false nothing
// stays open: each failing step after InitVideo goes through StopPicture, which releases what
// exists so far.
bool CVideoParchment::StartPicture() {
    StopPicture();
    const int32_t kind = m_request.kind;
    if (kind < 0 || kind >= GetEntryCount() || m_videoNames[static_cast<size_t>(kind)].empty()) return false;
    m_video = MAVQ_InitVideo(m_videoNames[static_cast<size_t>(kind)].c_str(), 0, 2000);
    if (!m_video) return false;
    // A frame larger than the picture area would paint over the texts and the frame.
    if (MAVQ_GetVideoInfos(m_video, &m_info) != 0 || m_info.width <= 0 || m_info.height <= 0 ||
        m_info.width > kVideoPictureWidth || m_info.height > kVideoPictureHeight ||
        MAVQ_StartVideo(m_video, 0, 0) != 0) {
        StopPicture();
        return false;
    }
    m_videoTexture = ryn_CreateTexture(m_info.width, m_info.height, kVideoTextureFlags);
    if (!m_videoTexture) {
        StopPicture();
        return false;
    }
    return true;
}

void CVideoParchment::StopPicture() {
    const bool had = m_video || m_videoTexture;
    // Comes before anything is released, because GetPictureRect needs the texture and m_info to
    // know the video's area. May be called with nothing open.
    if (had && IsShown()) g_ScreenList.InvalidateRect(GetPictureRect());
    if (m_video) MAVQ_CloseVideo(m_video);
    m_video = nullptr;
    if (m_videoTexture) ryn_FreeTexture(m_videoTexture);
    m_videoTexture = 0;
    m_info = MAVQ_Info{};
}

void CVideoParchment::SkipVideo() {
    if (!m_playing) return;
    // StopPicture runs while m_playing is still set, so the area it marks has the video's size.
    // The window stays open afterwards and shows the closing picture.
    StopPicture();
    m_playing = 0;
    if (g_pSoundSystem) g_pSoundSystem->EndVideoSound();
    Invalidate();
}

void CVideoParchment::Update() {
    CParchmentBase::Update();
    if (!IsShown()) return;
    if (m_playing) {
        const int32_t result = MAVQ_RenderVideoFrame(m_video, m_videoTexture);
        // An ended video and a failed one are treated alike: the window stays and changes to its
        // still picture.
        if (result == MAVQ_ENDED || result == MAVQ_ERROR || !m_video) {
            StopPicture();
            m_playing = 0;
            Invalidate();
        } else if (result == MAVQ_NEW_FRAME) {
            g_ScreenList.InvalidateRect(GetPictureRect());
        }
    }
    if (m_quit.IsVisible() && m_quit.WasClicked()) {
        // Remembered because Close reports the choice once more; without it, closing after "quit"
        // would report "continue playing".
        m_quitChosen = 1;
        HandOverEndChoice(true);
    } else if (m_continue.IsVisible() && m_continue.WasClicked()) {
        HandOverEndChoice(false);
    }
    if (m_close.IsVisible() && m_close.WasClicked()) Close();
}

void CVideoParchment::HandOverEndChoice(bool quit) {
    if (!g_pGameScreen) return;
    const int32_t k = m_request.kind;
    // The game counts as won if `first` is below the merchant count, or for kinds 15 and 25
    // whatever `first` holds. Exactly one of the last two arguments to RequestGameEnd is true.
    const bool won = m_request.first < g_World.merchantCount || k == 15 || k == 25;
    g_pGameScreen->RequestGameEnd(won, static_cast<uint8_t>(m_request.first & 0xFF), quit, !quit);
}

void CVideoParchment::RemoveControls() {
    // The active screen can have changed since Open, so the controls are taken off each screen
    // that might hold them. The three may be null or the same screen.
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        screen->RemoveChild(&m_close);
        screen->RemoveChild(&m_continue);
        screen->RemoveChild(&m_quit);
        screen->RemoveChild(this);
    }
}

void CVideoParchment::Close() {
    // Read before the base class closes, after which IsShown is false. The redraw area covers the
    // whole window, so StopPicture below need not mark the picture again.
    const bool wasShown = IsShown();
    if (wasShown) g_ScreenList.InvalidateRect(GetScreenRect());
    CParchmentBase::Close();
    RemoveControls();
    SetVisible(false);
    StopPicture();
    if (g_pSoundSystem) g_pSoundSystem->EndVideoSound();
    const int32_t kind = m_request.kind;
    // Kinds 10 to 13 lead on to the ship naming dialog, which gets `second`; no time command is
    // sent from here in that case.
    if (kind >= 10 && kind <= 13) {
        if (g_pShipNamingDialog) g_pShipNamingDialog->Open(m_request.second);
    } else if (kind != kVideoNoKind && SinglePlayer()) {
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP));
    }
    m_continue.SetVisible(false);
    m_quit.SetVisible(false);
    // Closing the end window without a choice goes on playing.
    if (IsEndKind()) HandOverEndChoice(m_quitChosen != 0);
    m_quitChosen = 0;
    m_close.SetVisible(false);
    m_request = VideoRequest{};
    m_playing = 0;
    m_hub = nullptr;
}

void CVideoParchment::PlayQueued() {
    // Does nothing while another parchment is open, so the queue empties one window at a time.
    if (m_queue.empty() || CParchmentBase::IsAnyOpen()) return;
    // Forced, because requests in a network game are deferred on arrival and would otherwise never
    // open.
    Open(true);
    // A copy, not a reference: if a battle defers the request again, PlayEventVideo appends to
    // m_queue, which can move its elements. The front is erased only after the call.
    const VideoRequest oldest = m_queue.front();
    PlayEventVideo(oldest.kind, oldest.first, oldest.second, oldest.text1.c_str(), oldest.text2.c_str());
    m_queue.erase(m_queue.begin());
    if (m_queue.empty()) {
        m_queue.shrink_to_fit();
        m_deferred = 0;
    } else {
        m_deferred = 1;
    }
}

// Opens the film just to read its length. A film of 95000 ms gives a limit of 125000; one that
// cannot be opened or reports no length gives 120000.
uint32_t CVideoParchment::FilmWaitLimit(const char* film) {
    MAVQ_Video* video = MAVQ_InitVideo(film, 0, 0);
    MAVQ_Info info{};
    const bool known = video && MAVQ_GetVideoInfos(video, &info) == 0 && info.durationMs > 0;
    MAVQ_CloseVideo(video);
    return known ? static_cast<uint32_t>(info.durationMs) + kFilmMarginMs : kFilmUnknownMs;
}

void CVideoParchment::PlayFilm() {
    std::string film;
    const std::string player = FindIntroPlayer();
    // Without the film or a player nothing is shown, but a single player game still gets its clock
    // released.
    if (!CGameWindow::FindMediaFile(kFilm, film) || player.empty()) {
        if (SinglePlayer()) ReleaseClock();
        return;
    }
    // The later subtraction is unsigned, so the measured time stays right even if timeGetTime
    // wraps during the film.
    const uint32_t start = timeGetTime();
    if (NetworkGame())
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP));
    // The array holds a pointer into `film`, which must outlive the call, and ends with nullptr.
    const char* args[] = {film.c_str(), "/k", "/r", "/c", "/u1", IsLowIntro() ? "/d408" : "/d508", nullptr};
    HWND window = GetMainWnd();
    // The game's window is hidden while the player runs and shown again whatever the outcome.
    if (window) window->ShowWindow(false);
    RunIntroPlayer(player, args, FilmWaitLimit(film.c_str()));
    if (window) window->ShowWindow(true);
    if (g_GameSettings.gameKind != 0) ReleaseClock();
    // The film took no game time: news and frame timers go on where they stood.
    const int32_t took = static_cast<int32_t>(timeGetTime() - start);
    if (g_pGameScreen) g_pGameScreen->ShiftNewsTimes(took);
    // After a 5-second film this adds 5000, which lowers FrameClockNow by as much and cancels the
    // time that passed.
    g_FrameClock.pausedTime += took;
}

void CVideoParchment::DrawFrame(int32_t x, int32_t y) const {
    int32_t cw = 0, ch = 0;
    // Without the first corner piece no frame is drawn at all, as its size places the other
    // corners.
    if (!PieceSize(m_frameTexture, 0, cw, ch)) return;
    // The frame reaches 3 pixels past the window on the right and bottom.
    const int32_t right = x + m_size.x + 3, bottom = y + m_size.y + 3;
    // Pieces 0 to 3 are the corners, clockwise from the top left; 4 and 5 are the top and bottom
    // edges, 6 and 7 the right and left.
    DrawTexturePiece(m_frameTexture, 0, x, y);
    DrawTexturePiece(m_frameTexture, 1, right - cw, y);
    DrawTexturePiece(m_frameTexture, 2, right - cw, bottom - ch);
    DrawTexturePiece(m_frameTexture, 3, x, bottom - ch);
    int32_t ew = 0, eh = 0;
    if (PieceSize(m_frameTexture, 4, ew, eh)) {
        // With pieces 40 pixels wide, 16 whole ones and the slice cover 16 * 40 + 6 = 646 pixels.
        // The bottom edge steps by the top piece's width, so both pieces need the same width.
        for (int32_t i = 0; i <= kFrameAcross; ++i) {
            const int32_t w = i < kFrameAcross ? ew : kFrameSlice;
            DrawPiecePart(m_frameTexture, 4, x + kFrameCorner + i * ew, y, w, eh);
            int32_t bw = 0, bh = 0;
            if (PieceSize(m_frameTexture, 5, bw, bh))
                DrawPiecePart(m_frameTexture, 5, x + kFrameCorner + i * ew, bottom - bh, w, bh);
        }
    }
    if (PieceSize(m_frameTexture, 6, ew, eh)) {
        // Works like the loop above, downwards; the left edge steps by the right piece's height.
        for (int32_t i = 0; i <= kFrameDown; ++i) {
            const int32_t h = i < kFrameDown ? eh : kFrameSlice;
            DrawPiecePart(m_frameTexture, 6, right - ew, y + kFrameCorner + i * eh, ew, h);
            int32_t lw = 0, lh = 0;
            if (PieceSize(m_frameTexture, 7, lw, lh))
                DrawPiecePart(m_frameTexture, 7, x, y + kFrameCorner + i * eh, lw, h);
        }
    }
}

void CVideoParchment::Draw(int32_t /*dest*/, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsShown()) return;
    const int32_t px = ox + m_pos.x, py = oy + m_pos.y;
    int32_t tw = 0, th = 0;
    if (PieceSize(m_backgroundTexture, 0, tw, th)) {
        // The last tile in each row and column is cut at the window's edge: a width of 300 with
        // 128-pixel tiles gives 128, 128 and 44.
        for (int32_t y = 0; y < m_size.y; y += th)
            for (int32_t x = 0; x < m_size.x; x += tw)
                DrawPiecePart(m_backgroundTexture, 0, px + x, py + y, m_size.x - x, m_size.y - y);
    }
    const int32_t kind = m_request.kind;
    int32_t pw = kVideoDefaultPictureWidth, ph = kVideoDefaultPictureHeight;
    // A kind without an entry gets 0, which PieceSize treats as no picture, so the default size
    // stays.
    const int32_t closing =
        kind >= 0 && kind < GetEntryCount() ? m_closingPictures[static_cast<size_t>(kind)] : 0;
    if (m_playing && m_videoTexture) {
        pw = m_info.width;
        ph = m_info.height;
    } else {
        int32_t cw = 0, chh = 0;
        if (PieceSize(closing, 0, cw, chh) && cw <= kVideoPictureWidth && chh <= kVideoPictureHeight) {
            pw = cw;
            ph = chh;
        }
    }
    // For a window 600 wide and a picture 320 wide this gives 283 / 2 - 1 = 140, leaving 140 on
    // either side.
    const int32_t picX = (m_size.x - pw + 3) / 2 - 1;
    const int32_t picY = m_pictureOffset;
    if (m_playing && m_videoTexture) {
        const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_videoTexture));
        ryn_DrawBitmapRect(0, 0, px + picX, py + picY, pw, ph);
        ryn_SetRenderSource(previousSource);
        ryn_SetConstantColor(previousColour);
    } else if (closing) {
        DrawPiecePart(closing, 0, px + picX, py + picY, kVideoPictureWidth, kVideoPictureHeight);
    }
    int32_t parchW = 0, parchH = 0;
    // The parchment lines up with the outside of the black frame: with picX 140 in a 600-pixel
    // window it is 600 - 2 * 137 = 326 wide, the 320 of the picture plus 3 on each side.
    if (PieceSize(m_parchmentTexture, 0, parchW, parchH))
        DrawPiecePart(m_parchmentTexture, 0, px + picX - 3, py + ph + 16, m_size.x - (picX - 3) * 2,
                      m_size.y - ph - 16 - kFrameCorner);
    // The black frame around the picture.
    const uint32_t previousColour = ryn_SetConstantColor(0xff000000u);
    // The bars lie outside the picture. The upper and lower ones are 6 pixels wider than it and so
    // fill the corners.
    ryn_FillSolidRect(px + picX - 3, py + picY - 3, pw + 6, 3);
    ryn_FillSolidRect(px + picX - 3, py + picY + ph, pw + 6, 3);
    ryn_FillSolidRect(px + picX - 3, py + picY, 3, ph);
    ryn_FillSolidRect(px + picX + pw, py + picY, 3, ph);
    ryn_SetConstantColor(previousColour);
    // A gap of 0 means this kind has no text. Otherwise the body follows 10 pixels below the
    // position the heading's Draw returned, so a heading of several lines pushes it down.
    if (const int32_t gap = VideoHeadingGap(kind)) {
        CTextBlockView view;
        int32_t y =
            view.Draw(VideoHeading(m_request).c_str(), px + 20, py + ph + gap, m_size.x - 40, kParchmentInk);
        const std::string body = VideoBody(m_request);
        if (!body.empty()) view.Draw(body.c_str(), px + 20, y + 10, m_size.x - 40, kParchmentInk);
    }
    // Drawn last, so the frame covers the edges of the background and parchment.
    DrawFrame(px, py);
}
