// The production buildings that run small scripts of their own instead of channel players:
// the grain and hemp farms sow, grow and harvest their fields, the fisherman's house works
// its nets, the iron smelter taps its furnace and the sawmill brings logs to its saw. Each
// moves only while its owner's business works in the shown town; all of it is view state.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "townview/CreatureArray.h"
#include "townview/FischerCr.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

// Where a strip places the frames of its look: the strip's left edge and its rectangle.
bool StripPlace(const CIsoGraphic* g, int32_t x, int32_t strip, int32_t& left, const IsoRect*& s) {
    // On failure left and s stay unset, so a caller may not use them after a false result.
    if (!g || strip < 0 || static_cast<size_t>(strip) >= g->strips.size()) return false;
    s = &g->strips[static_cast<size_t>(strip)];
    // Strips numbered below tilesW start at x itself, the others one strip width further right:
    // with x 100 and a width of 32 the left edge is 100 or 132.
    left = strip < g->tilesW ? x : x + s->w;
    return true;
}

// FrameRect fills r in the order left, top, right, bottom; a rectangle without width is dropped
// here instead of reaching the scene.
void InvalidateFrame(const CAnimFrameSet& clip, uint32_t frame, int32_t left, int32_t y, const IsoRect& s) {
    if (!g_pLightningView) return;
    int32_t r[4];
    clip.FrameRect(left, y, s, frame, r);
    if (r[2] > r[0]) g_pLightningView->InvalidateSceneRect(RECT{r[0], r[1], r[2], r[3]});
}

// An idle track shows nothing, so it needs no redraw. A track must therefore be marked before its
// clip is set to 255 or replaced, or the old picture's rectangle is lost.
void InvalidateTrack(const ClipTrack& t, const CAnimFrameSet* clip, int32_t left, int32_t y,
                     const IsoRect& s) {
    if (clip && !t.IsIdle()) InvalidateFrame(*clip, t.frame, left, y, s);
}

// Gives 0 where the header is too short. Entry 0 serves as the delay between frames, and the
// callers raise it to at least 1.
int32_t Header(const CAnimFrameSet& clip, size_t i) {
    return i < clip.header.size() ? clip.header[i] : 0;
}

// True means that there is at least one clip and that none is empty, so frame 0 of a listed clip
// can be used without another test.
bool HasFrames(const CAnimChannel* list) {
    if (!list || list->clips.empty()) return false;
    for (const CAnimFrameSet& c : list->clips)
        if (c.frames.empty()) return false;
    return true;
}

// Block numbers start at 3, so block 4 is channels[1]. A channel without clips counts as missing,
// which lets users of the result read clips[0] directly.
const CAnimChannel* Channel(const CIsoGraphic* g, int32_t block) {
    if (!g || block < 3 || static_cast<size_t>(block - 3) >= g->channels.size()) return nullptr;
    const CAnimChannel& c = g->channels[static_cast<size_t>(block - 3)];
    return c.clips.empty() ? nullptr : &c;
}

// A clip returned from here has at least one frame, so frames.size() - 1 cannot wrap for it.
const CAnimFrameSet* FirstClip(const CIsoGraphic* g, int32_t block) {
    const CAnimChannel* c = Channel(g, block);
    return c && !c->clips[0].frames.empty() ? &c->clips[0] : nullptr;
}

// Asks for the building's sound at its anchor while its work goes on.
void WorkSound(const CIsoGraphic& g, int32_t x, int32_t y) {
    // x and y are copies, so turning them into scene coordinates in place leaves the caller's view
    // position as it was. Type code 0 asks for no sound.
    if (!g_pLightningView || g.typeCode == 0) return;
    g_pLightningView->ViewToScene(x, y);
    g_pLightningView->RequestBuildingSound(x, y, g.typeCode);
}

} // namespace

// Sets state 3, where a track at rest is set up with state 2. The first frame lasts for the clip's
// delay but at least 1: a delay of 0 at time 500 gives a nextTime of 501.
void ClipTrack::Start(uint8_t index, const CAnimFrameSet& c, uint32_t now) {
    clip = index;
    frame = 0;
    nextTime = now + static_cast<uint32_t>(std::max(Header(c, 0), 1));
    state = 3;
}

// ---- farms ----

bool CFarm::IsHemp() const {
    // The type code comes from the graphic now in use; a farm without a graphic counts as a grain
    // farm.
    const CIsoGraphic* g = GetGraphic();
    return g && g->typeCode == 84;
}

const CAnimChannel* CFarm::Workers(int32_t block) const {
    // The workers belong to the class: look 0's file carries them.
    if (!table || table->empty()) return nullptr;
    const CAnimChannel* c = Channel(&(*table)[0], block);
    return HasFrames(c) ? c : nullptr;
}

// Must name the list that the step methods last played, since hiding and drawing use the worker's
// clip number in it. A grain farm has its sowers in block 4 while the field is bare and its
// reapers in block 5 otherwise.
const CAnimChannel* CFarm::ShownWorkers() const {
    return IsHemp() ? Workers(4) : m_field.stage < 0 ? Workers(4) : Workers(5);
}

void CFarm::CreatePlayers(const CIsoGraphic*) {
    // The farm's channels are its workers, played by its own script.
    m_players.clear();
    m_worker.Reset();
    // Hemp starts bare and due at once, so it shows its first stage as soon as the farm works.
    if (IsHemp()) {
        m_field = BuildingEffects::FieldState{-1, g_World.tick};
    } else {
        // Grain starts freshly sown with a random wait in steps of 256 ticks, so that farms do not
        // all change together: 3 growth days give 0, 256 or 512 ticks. The minimum of 1 keeps the
        // remainder from dividing by zero.
        const uint32_t days = std::max<uint32_t>(GrowthDays(), 1);
        m_field = BuildingEffects::FieldState{0, g_World.tick +
                                                     static_cast<uint32_t>(ViewRandom().Next()) % days * 256};
    }
}

// Takes the frame from the current stage, so a change of stage needs one call before it and one
// after it. A bare field, stage -1, uses the rectangle of frame 0.
void CFarm::InvalidateField(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s) const {
    InvalidateFrame(field, static_cast<uint32_t>(std::max<int8_t>(m_field.stage, 0)), left, y, s);
}

void CFarm::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // The script runs for strip tilesW - 1 alone; otherwise a pass over the strips would step it
    // several times. With tilesW 3, strip 2 does the work.
    if (CBuildState::Update(x, y, strip, g) || !g || strip != g->tilesW - 1) return;
    const CAnimFrameSet* field = FieldClip();
    int32_t left;
    const IsoRect* s;
    if (!field || !StripPlace(g, x, strip, left, s)) return;
    const bool working = IsAnimating();
    if (working) WorkSound(*g, x, y);
    if (IsHemp())
        StepHemp(*field, left, y, *s, working);
    else
        StepGrain(*field, left, y, *s, working);
}

// The stage runs from -1 (bare) through growth to frames - 2 (ripe) and frames - 1 (cut), then
// back to -1. With 6 frames the field grows from 0 to 4, is reaped into 5 and turns bare one
// period later.
void CFarm::StepGrain(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s, bool working) {
    const CAnimChannel* sowing = Workers(4);
    const CAnimChannel* harvest = Workers(5);
    const uint32_t tick = g_World.tick, period = std::max<uint32_t>(GrowthDays(), 1) * 256;
    const int32_t frames = static_cast<int32_t>(field.frames.size());
    const uint32_t now = g_FrameClock.frameTotal;
    // The signed difference keeps the test right when the tick counter wraps: a nextTick of
    // 0xFFFFFFF0 is due at tick 5, 21 ticks later.
    const bool due = static_cast<int32_t>(tick - m_field.nextTick) >= 0;
    // A farm without workers (an alternative look) grows its fields on its own.
    if (look != 0 || !sowing || !harvest) {
        if (BuildingEffects::StepLoopingField(m_field, working, tick, GrowthDays(), frames))
            InvalidateField(field, left, y, s);
        return;
    }
    if (!working) {
        // Already cleared away: without this exit an idle farm would redraw its field on each
        // update.
        if (m_worker.IsHidden() && m_field.stage < 0) return;
        // The worker is hidden before the stage is reset, because ShownWorkers picks the list by
        // the stage.
        if (!m_worker.IsHidden()) m_worker.Hide(*ShownWorkers(), left, y, s);
        InvalidateFrame(field, 0, left, y, s);
        InvalidateField(field, left, y, s);
        m_field.stage = -1;
        return;
    }
    if (m_field.stage < 0) {
        // Sown once the sower has done the last but one of his clips.
        m_worker.Step(*sowing, left, y, s, true, now);
        // With 5 sowing clips this is the moment when the player waits at clip 3.
        if ((m_worker.flags & CAnimPlayer::kWaiting) &&
            m_worker.Clip() == static_cast<uint8_t>(sowing->clips.size() - 2)) {
            if (!m_worker.IsHidden()) m_worker.Hide(*sowing, left, y, s);
            m_field.stage = 0;
            InvalidateField(field, left, y, s);
            m_field.nextTick = tick + period;
            // The same player serves the sowers and the reapers, so it has to forget its place in
            // the sowing list before it is stepped through the harvest list.
            m_worker.Reset();
        }
        return;
    }
    if (m_field.stage == frames - 2) {
        // Ripe: the reapers come when its time is up, and the field is cut as they start
        // their last clip.
        if (!due) return;
        // nextTick is left alone while the reapers work, so the field stays due and they are
        // stepped on each update until the cut.
        m_worker.Step(*harvest, left, y, s, true, now);
        if (m_worker.Clip() == static_cast<uint8_t>(harvest->clips.size() - 1)) {
            m_field.stage = static_cast<int8_t>(frames - 1);
            InvalidateField(field, left, y, s);
            m_field.nextTick = tick + period;
        }
        return;
    }
    // The field is already cut when the reapers play their last clip; this lets them finish it and
    // then takes them off the field.
    if (!m_worker.IsHidden()) {
        m_worker.Step(*harvest, left, y, s, true, now);
        if (m_worker.flags & CAnimPlayer::kWaiting) {
            m_worker.Hide(*harvest, left, y, s);
            m_worker.Reset();
        }
    }
    // One stage per period, counted from the present tick, so time lost in between is not made up.
    // After the cut stage the field becomes -1, and the next working update brings the sowers.
    if (!due) return;
    InvalidateField(field, left, y, s);
    m_field.stage = static_cast<int8_t>(m_field.stage + 1 >= frames ? -1 : m_field.stage + 1);
    InvalidateField(field, left, y, s);
    m_field.nextTick = tick + period;
}

void CFarm::StepHemp(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s, bool working) {
    // Other looks have no workers, but their hemp still grows.
    const CAnimChannel* workers = look == 0 ? Workers(4) : nullptr;
    const uint32_t tick = g_World.tick;
    if (!working) {
        if (workers && !m_worker.IsHidden()) m_worker.Hide(*workers, left, y, s);
        // Marked before the reset, while the stage still names the frame on show.
        if (m_field.stage >= 0) InvalidateField(field, left, y, s);
        m_field.stage = -1;
        return;
    }
    if (workers) m_worker.Step(*workers, left, y, s, true, g_FrameClock.frameTotal);
    // A bare field does not wait for nextTick but goes to stage 0 at once; from then on each stage
    // lasts one period, and the last is followed by 0, not by -1.
    if (m_field.stage >= 0 && static_cast<int32_t>(tick - m_field.nextTick) < 0) return;
    // The hemp is cut and grows again: it never lies bare while the farm works.
    InvalidateField(field, left, y, s);
    m_field.stage = static_cast<int8_t>(
        m_field.stage + 1 >= static_cast<int32_t>(field.frames.size()) ? 0 : m_field.stage + 1);
    InvalidateField(field, left, y, s);
    m_field.nextTick = tick + std::max<uint32_t>(GrowthDays(), 1) * 256;
}

void CFarm::DrawStrip(int32_t x, int32_t y, int32_t strip) {
    CIsoBuilding::DrawStrip(x, y, strip);
    const CIsoGraphic* g = GetGraphic();
    const CAnimFrameSet* field = FieldClip();
    int32_t left;
    const IsoRect* s;
    // The field is painted over the building's own strip. At stage -1 nothing is added, and the
    // ground of the building's picture shows.
    if (!field || m_field.stage < 0 || CBuildState::GetBuildPhase() != 0 || !StripPlace(g, x, strip, left, s))
        return;
    field->DrawFrameInStrip(left, y, *s, static_cast<uint32_t>(m_field.stage));
}

void CFarm::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    const CAnimChannel* workers = look == 0 ? ShownWorkers() : nullptr;
    int32_t left;
    const IsoRect* s;
    if (!workers || m_worker.IsHidden() || CBuildState::GetBuildPhase() != 0 ||
        !StripPlace(g, x, strip, left, s))
        return;
    // The list shown changes with the stage, so the clip number is checked against the list in use
    // now.
    if (m_worker.Clip() < workers->clips.size())
        workers->clips[m_worker.Clip()].DrawFrameInStrip(left, y, *s, m_worker.frame);
}

// ---- the fisherman's house ----

void CFishermanHouse::CreatePlayers(const CIsoGraphic* g) {
    m_players.clear();
    // Track A starts at rest: finished on its last frame.
    const CAnimFrameSet* a = FirstClip(g, 3);
    // Being finished at the start also allows the fisherman to appear on the first working update,
    // since Update waits for track A to end.
    trackA = ClipTrack{0, static_cast<uint8_t>(a ? a->frames.size() - 1 : 0), 2, 0};
    trackB = ClipTrack{0, 0, 2, 0};
}

void CFishermanHouse::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    if (CBuildState::Update(x, y, strip, g) || !g_pLightningView || !g || strip != g->tilesW - 1) return;
    // The house keeps an index, not a pointer, and looks the creature up on each update. The type
    // test catches an index that by now belongs to another kind of creature.
    CCreature* f = fisherman ? g_pLightningView->Creatures().Get(fisherman) : nullptr;
    if (f && f->GetType() != CFischerCr::kType) f = nullptr;
    if (!f) fisherman = 0;
    const CAnimFrameSet* a = FirstClip(g, 3);
    const CAnimFrameSet* b = FirstClip(g, 4);
    int32_t left;
    const IsoRect* s;
    // left and s are set only if tracks is true, so each use of them below depends on it.
    const bool tracks = a && b && StripPlace(g, x, strip, left, s);
    const uint32_t now = g_FrameClock.frameTotal;
    if (IsAnimating()) {
        WorkSound(*g, x, y);
        // The fisherman appears when track A has ended, or at once if there are no tracks. If the
        // spawn fails, the tracks start again below and the next try comes at the end of that run.
        if (!f && (!tracks || trackA.IsFinished())) {
            int32_t sx = x, sy = y;
            g_pLightningView->ViewToScene(sx, sy);
            if (CCreature* made = g_pLightningView->SpawnFisherman(sx, sy))
                fisherman = static_cast<uint16_t>(made->index);
        }
        if (!tracks) return;
        // Each track starts over when its own clip ends, so clips of different length drift apart.
        // The old frame is kept so that both its rectangle and the new one are redrawn.
        for (auto [t, c] : {std::pair{&trackA, a}, std::pair{&trackB, b}}) {
            if (t->IsFinished()) {
                InvalidateFrame(*c, t->frame, left, y, *s);
                t->Start(0, *c, now);
            }
            const uint8_t before = t->frame;
            if (AdvanceClip(*c, t->frame, t->state, t->nextTime, now) || before != t->frame) {
                InvalidateFrame(*c, before, left, y, *s);
                InvalidateFrame(*c, t->frame, left, y, *s);
            }
        }
        return;
    }
    // Finishing track A takes both tracks off the screen, because DrawPlayers tests A alone; their
    // rectangles have to be marked first.
    if (tracks && !trackA.IsFinished()) {
        InvalidateFrame(*a, trackA.frame, left, y, *s);
        InvalidateFrame(*b, trackB.frame, left, y, *s);
        trackA = ClipTrack{0, static_cast<uint8_t>(a->frames.size() - 1), 2, 0};
    }
    if (f) {
        // The index is cleared before the creature is handed over, so the house no longer refers
        // to it.
        fisherman = 0;
        g_pLightningView->OnCreatureFinished(f);
    }
}

void CFishermanHouse::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    const CAnimFrameSet* a = FirstClip(g, 3);
    const CAnimFrameSet* b = FirstClip(g, 4);
    int32_t left;
    const IsoRect* s;
    if (!a || !b || trackA.IsFinished() || CBuildState::GetBuildPhase() != 0 ||
        !StripPlace(g, x, strip, left, s))
        return;
    a->DrawFrameInStrip(left, y, *s, trackA.frame);
    b->DrawFrameInStrip(left, y, *s, trackB.frame);
}

// ---- the iron smelter ----

void CIronSmelter::CreatePlayers(const CIsoGraphic*) {
    m_players.clear();
    m_worker.Reset();
    furnace = ClipTrack{0, 0, 2, 0};
    glow = ClipTrack{0, 0, 2, 0};
}

void CIronSmelter::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    if (CBuildState::Update(x, y, strip, g) || !g || strip != g->tilesW - 1) return;
    const CAnimChannel* furnaces = Channel(g, 3);
    const CAnimChannel* workers = Channel(g, 4);
    const CAnimFrameSet* glowClip = FirstClip(g, 5);
    int32_t left;
    const IsoRect* s;
    if (!HasFrames(furnaces) || !HasFrames(workers) || !glowClip || !StripPlace(g, x, strip, left, s)) return;
    const uint32_t now = g_FrameClock.frameTotal;
    // Limits the index, so a smelter with a single furnace clip uses that one throughout.
    auto furnaceClip = [&](uint8_t i) -> const CAnimFrameSet& {
        return furnaces->clips[std::min<size_t>(i, furnaces->clips.size() - 1)];
    };
    if (IsAnimating()) {
        WorkSound(*g, x, y);
        m_worker.Step(*workers, left, y, *s, true, now);
        // Frame 0 of the worker's clip 5 can last for several updates; the test for clip 1 keeps
        // the pouring from starting again on each of them.
        if (m_worker.Clip() == 5 && m_worker.frame == 0 && !m_worker.IsHidden() &&
            furnaces->clips.size() > 1 && furnace.clip != 1) {
            // The smelter opens the tap: the furnace pours.
            InvalidateTrack(furnace, &furnaceClip(furnace.clip), left, y, *s);
            furnace.Start(1, furnaceClip(1), now);
        } else {
            const uint8_t before = furnace.frame;
            if (AdvanceClip(furnaceClip(furnace.clip), furnace.frame, furnace.state, furnace.nextTime, now)) {
                InvalidateFrame(furnaceClip(furnace.clip), before, left, y, *s);
                // Both the pouring and the plain burning lead back to clip 0. The line after it
                // looks the clip up again and so marks the new picture.
                if (furnace.IsFinished()) furnace.Start(0, furnaceClip(0), now);
                InvalidateFrame(furnaceClip(furnace.clip), furnace.frame, left, y, *s);
            }
        }
        if (AdvanceClip(*glowClip, glow.frame, glow.state, glow.nextTime, now) && glow.IsFinished())
            glow.Start(0, *glowClip, now);
    } else if (!m_worker.IsHidden()) {
        m_worker.Hide(*workers, left, y, *s);
        InvalidateFrame(furnaceClip(furnace.clip), furnace.frame, left, y, *s);
    }
    // The glow is marked on each update that gets this far, which is why its steps above mark
    // nothing.
    InvalidateFrame(*glowClip, glow.frame, left, y, *s);
}

void CIronSmelter::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    const CAnimChannel* furnaces = Channel(g, 3);
    const CAnimChannel* workers = Channel(g, 4);
    const CAnimFrameSet* glowClip = FirstClip(g, 5);
    int32_t left;
    const IsoRect* s;
    if (!furnaces || !workers || !glowClip || m_worker.IsHidden() || CBuildState::GetBuildPhase() != 0 ||
        !StripPlace(g, x, strip, left, s))
        return;
    // Painted from back to front: the furnace, the worker over it, the glow on top.
    furnaces->clips[std::min<size_t>(furnace.clip, furnaces->clips.size() - 1)].DrawFrameInStrip(
        left, y, *s, furnace.frame);
    if (m_worker.Clip() < workers->clips.size())
        workers->clips[m_worker.Clip()].DrawFrameInStrip(left, y, *s, m_worker.frame);
    glowClip->DrawFrameInStrip(left, y, *s, glow.frame);
}

// ---- the sawmill ----

const CAnimFrameSet* CSawmill::Clip(int32_t index) const {
    // Clips 0..5 come from blocks 3, 4, 5, 8, 6, 7.
    static constexpr int32_t kBlocks[6] = {3, 4, 5, 8, 6, 7};
    // The 255 of a resting track falls out of range here, so a track's clip can be passed in
    // unchecked and gives null.
    if (index < 0 || index > 5) return nullptr;
    return FirstClip(GetGraphic(), kBlocks[index]);
}

void CSawmill::CreatePlayers(const CIsoGraphic*) {
    m_players.clear();
    trackA = trackB = ClipTrack{};
}

void CSawmill::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // Clip 0 is required because track A's waiting time is read from its header.
    if (CBuildState::Update(x, y, strip, g) || !g || strip != g->tilesW - 1 || !Clip(0)) return;
    int32_t left;
    const IsoRect* s;
    if (!StripPlace(g, x, strip, left, s)) return;
    const uint32_t now = g_FrameClock.frameTotal;
    // Marks the old picture before the track is overwritten, then the first frame of the new one.
    // If the clip is missing, the track goes idle instead.
    auto start = [&](ClipTrack& t, int32_t clip) {
        InvalidateTrack(t, Clip(t.clip), left, y, *s);
        if (const CAnimFrameSet* c = Clip(clip)) {
            t.Start(static_cast<uint8_t>(clip), *c, now);
            InvalidateFrame(*c, 0, left, y, *s);
        } else {
            t.clip = 255;
        }
    };
    if (IsAnimating()) {
        WorkSound(*g, x, y);
        // Of 20 rolls, 0 starts clip 0 and 1 starts clip 1, the latter only while track B plays
        // clip 5. Any other roll waits 20 frame delays: a delay of 50 means the next roll comes
        // 1000 later.
        if (trackA.IsIdle() && static_cast<int32_t>(now - trackA.nextTime) >= 0) {
            const int32_t r = ViewRandom().Next() % 20;
            if (r == 0)
                start(trackA, 0);
            else if (r == 1 && trackB.clip == 5)
                start(trackA, 1);
            else
                trackA.nextTime = now + 20u * static_cast<uint32_t>(std::max(Header(*Clip(0), 0), 1));
        }
        if (trackB.IsIdle() && static_cast<int32_t>(now - trackB.nextTime) >= 0) {
            // Rolls 8 and 9 of 0 to 9 put the saw off; the other eight start it with clip 2.
            if (ViewRandom().Next() % 10 > 7 || !Clip(2))
                trackB.nextTime =
                    now + 20u * static_cast<uint32_t>(std::max(Clip(2) ? Header(*Clip(2), 0) : 1, 1));
            else
                start(trackB, 2);
        }
    } else {
        // Both tracks are marked before their clips become 255, since InvalidateTrack passes over
        // an idle track.
        InvalidateTrack(trackA, Clip(trackA.clip), left, y, *s);
        InvalidateTrack(trackB, Clip(trackB.clip), left, y, *s);
        if (!trackB.IsIdle() && Clip(3)) InvalidateFrame(*Clip(3), 0, left, y, *s);
        trackA.clip = trackB.clip = 255;
    }
    // Returns true only on the step that ends the clip; an idle track gives false.
    auto advance = [&](ClipTrack& t) {
        const CAnimFrameSet* c = Clip(t.clip);
        if (!c) return false;
        const uint8_t before = t.frame;
        if (!AdvanceClip(*c, t.frame, t.state, t.nextTime, now)) return false;
        InvalidateFrame(*c, before, left, y, *s);
        InvalidateFrame(*c, t.frame, left, y, *s);
        return t.IsFinished();
    };
    // Track A moves first, so if its clip 1 ends in this update, the choice for track B below no
    // longer sees it.
    if (advance(trackA)) trackA.clip = 255;
    if (advance(trackB)) {
        int32_t next = 255;
        switch (trackB.clip) {
        case 2:
        case 5:
            next = 4;
            break;
        case 4: {
            const int32_t r = ViewRandom().Next() % 12;
            // Clip 4 repeats on rolls 1 to 10, 11 leads to clip 5 and 0 to the stopping clip 3.
            // While track A plays clip 1 the saw always goes to 3.
            next = trackA.clip == 1 ? 3 : r == 0 ? 3 : r == 11 ? 5 : 4;
            break;
        }
        default:
            break;
        }
        if (next == 255) {
            trackB.clip = 255;
            // The saw comes to rest on the last frame of its stopping clip.
            if (const CAnimFrameSet* rest = Clip(3))
                InvalidateFrame(*rest, static_cast<uint32_t>(rest->frames.size() - 1), left, y, *s);
        } else {
            start(trackB, next);
        }
    }
}

void CSawmill::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    const CAnimFrameSet* rest = Clip(3);
    int32_t left;
    const IsoRect* s;
    if (!rest || CBuildState::GetBuildPhase() != 0 || !StripPlace(g, x, strip, left, s)) return;
    if (const CAnimFrameSet* a = Clip(trackA.clip)) a->DrawFrameInStrip(left, y, *s, trackA.frame);
    // With track B idle the saw stands still on the last frame of clip 3, so without that clip
    // nothing is drawn at all.
    if (const CAnimFrameSet* b = Clip(trackB.clip))
        b->DrawFrameInStrip(left, y, *s, trackB.frame);
    else
        rest->DrawFrameInStrip(left, y, *s, static_cast<uint32_t>(rest->frames.size() - 1));
}
