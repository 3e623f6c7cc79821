/*
 * Runs one small state machine per animation channel: a player either plays a clip or waits for
 * its next start. CreateChannelPlayers checks a look's data and builds the players, StepPlayers
 * advances them against the frame clock, and DrawPlayers paints the frame each one stands on. The
 * flags byte holds the clip number in its low six bits beside the hidden and waiting bits. Step
 * decides what follows a clip by the player's kind, while AdvanceClip does the frame arithmetic
 * alone.
 */
#include "townview/AnimPlayer.h"

#include <algorithm>

#include "townview/LightningView.h"

namespace {
// Reads a header value, with 0 for one the clip does not have, so that short headers need no
// checks at the callers.
int32_t H(const CAnimFrameSet& clip, size_t i) {
    return i < clip.header.size() ? clip.header[i] : 0;
}
// 0x80 is only the kept direction bit of a clip on its way back, so it counts as unchanged just
// like 0.
bool Changed(uint8_t state) {
    return state != 0 && state != 0x80;
}
} // namespace

// Back to clip 0, hidden and waiting; with nextTime 0 and group 0 a group player picks its next
// start from group 0.
void CAnimPlayer::Reset() {
    nextTime = 0;
    frame = 0;
    state = 0;
    flags = kWaiting | kHidden;
    group = 0;
    repeats = 1;
}

void CAnimPlayer::InvalidateFrame(const CAnimChannel& channel, int32_t x, int32_t y,
                                  const IsoRect& strip) const {
    if (Clip() >= channel.clips.size() || !g_pLightningView) return;
    int32_t r[4];
    channel.clips[Clip()].FrameRect(x, y, strip, frame, r);
    // A rectangle without width is not passed on to the view.
    if (r[2] > r[0]) g_pLightningView->InvalidateSceneRect(RECT{r[0], r[1], r[2], r[3]});
}

void CAnimPlayer::Hide(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip) {
    InvalidateFrame(channel, x, y, strip);
    // Setting only the two high bits keeps the clip number, so Clip() still answers the same clip
    // afterwards.
    flags |= kWaiting | kHidden;
}

bool AdvanceClip(const CAnimFrameSet& clip, uint8_t& frame, uint8_t& state, uint32_t& nextTime,
                 uint32_t now) {
    const int32_t h0 = std::max(H(clip, 0), 1);
    // A fresh start reports its first frame once without looking at the time, and nextTime stays
    // as Start set it.
    if (state == 3) {
        state = 1;
    } else if (static_cast<int32_t>(now - nextTime) < 0) {
        // The signed difference keeps the comparison right when the clock wraps. Bit 0x80 survives
        // because it tells the next due step to run backwards.
        state &= 0x80;
    } else {
        // Late calls skip frames: with h0 = 100, nextTime = 1000 and now = 1250, steps is 250 /
        // 100 + 1 = 3 and the next step is due at 1350.
        const uint32_t steps = (now - nextTime) / static_cast<uint32_t>(h0) + 1;
        nextTime = now + static_cast<uint32_t>(h0);
        const uint32_t count = static_cast<uint32_t>(clip.frames.size());
        if (!(state & 0x80)) {
            if (frame + steps < count) {
                frame = static_cast<uint8_t>(frame + steps);
                state = 1;
            } else {
                // Overshooting stops on the last frame. A nonzero h1 turns the clip round there,
                // otherwise it is finished and keeps showing that frame.
                frame = static_cast<uint8_t>(count ? count - 1 : 0);
                state = H(clip, 1) ? 0x81 : 2;
            }
        } else if (frame >= steps) {
            // Reaching frame 0 exactly is still a new frame; the clip finishes only at the due
            // step after it.
            frame = static_cast<uint8_t>(frame - steps);
            state = 0x81;
        } else {
            frame = 0;
            state = 2;
        }
    }
    return Changed(state);
}

bool CAnimPlayer::Advance(const CAnimFrameSet& clip, int32_t, int32_t, const IsoRect&, uint32_t now) {
    return AdvanceClip(clip, frame, state, nextTime, now);
}

void CAnimPlayer::Start(const CAnimChannel& channel, uint32_t clip, int32_t x, int32_t y,
                        const IsoRect& strip, uint32_t now) {
    // Overwriting the whole byte also clears the waiting and hidden bits, so the clip runs and is
    // drawn from here on.
    flags = static_cast<uint8_t>(clip & 0x3F);
    frame = 0;
    nextTime = now + static_cast<uint32_t>(H(channel.clips[clip], 0));
    state = 3;
    if (m_kind == 9) {
        const CAnimFrameSet& c = channel.clips[clip];
        // Counts the plays in all, the first included: h7 = 2 and h8 = 3 give 2 to 4.
        repeats = static_cast<uint8_t>(H(c, 7) + (H(c, 8) > 0 ? ViewRandom().Next() % H(c, 8) : 0));
    }
    InvalidateFrame(channel, x, y, strip);
}

void CAnimPlayer::Step(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip, bool allowed,
                       uint32_t now) {
    if (channel.clips.empty()) return;
    // A clip number beyond the channel falls back to clip 0, with the hidden and waiting bits
    // kept.
    if (Clip() >= channel.clips.size()) flags = static_cast<uint8_t>(flags & 0xC0);
    const CAnimFrameSet& current = channel.clips[Clip()];
    if (!(flags & kWaiting)) {
        // Nothing below runs between frame changes, so a player that is no longer allowed stays
        // visible until its next frame is due.
        if (!Advance(current, x, y, strip, now)) return;
        InvalidateFrame(channel, x, y, strip);
        const bool finished = state == 2;
        switch (m_kind) {
        case 2:
            if (!allowed)
                flags |= kWaiting | kHidden;
            else if (finished)
                flags |= kWaiting;
            break;
        case 4:
            // The chain waits without hiding, so its last frame stays up until the next Step picks
            // the clip that follows.
            if (allowed && !finished) break;
            flags |= kWaiting;
            if (!allowed) flags |= kHidden;
            break;
        default:
            if (!allowed) {
                flags |= kWaiting | kHidden;
            } else if (finished) {
                if (m_kind == 9 && repeats > 1) {
                    // The same clip again at once, its repeat count kept.
                    const uint8_t left = static_cast<uint8_t>(repeats - 1);
                    // Start draws a new repeat count for kind 9, which is why the remaining count
                    // is saved before and written back after it.
                    Start(channel, Clip(), x, y, strip, now);
                    repeats = left;
                    break;
                }
                // h6 names the group the next clip comes from, and h4 is the pause before the
                // first try to start it.
                if (m_kind >= 7) group = static_cast<uint8_t>(H(current, 6));
                nextTime = now + static_cast<uint32_t>(H(current, 4));
                flags |= kWaiting;
            }
            break;
        }
        return;
    }
    if (!allowed) return;
    switch (m_kind) {
    case 2:
        Start(channel, Clip(), x, y, strip, now);
        break;
    case 4: {
        const int32_t h3 = H(current, 3);
        // h2 names the usual successor. With h3 = 4, about one time in four a random clip of the
        // channel is taken instead, and a number out of range becomes clip 0.
        uint32_t next = static_cast<uint32_t>(H(current, 2));
        if (h3 != 0 && ViewRandom().Next() % h3 == 0)
            next = static_cast<uint32_t>(ViewRandom().Next()) % channel.clips.size();
        if (next >= channel.clips.size()) next = 0;
        Start(channel, next, x, y, strip, now);
        break;
    }
    default: {
        if (static_cast<int32_t>(now - nextTime) < 0) return;
        const int32_t h3 = H(current, 3);
        const int32_t draw = ViewRandom().Next();
        // Each try starts a clip with a chance of one in h3. A failed try shows the resting frame
        // if it was hidden and tries again after h2.
        if (h3 <= 0 || draw % h3 != 0) {
            if (IsHidden()) {
                flags &= static_cast<uint8_t>(~kHidden);
                InvalidateFrame(channel, x, y, strip);
            }
            nextTime = now + static_cast<uint32_t>(H(current, 2));
            return;
        }
        if (m_kind == 5) {
            Start(channel, static_cast<uint32_t>(ViewRandom().Next()) % channel.clips.size(), x, y, strip,
                  now);
            return;
        }
        // Only clips whose h5 equals the current group may start; the group was set from h6 of the
        // clip played last.
        std::vector<uint32_t> members;
        for (uint32_t i = 0; i < channel.clips.size(); ++i)
            if (H(channel.clips[i], 5) == group) members.push_back(i);
        if (members.empty()) return;
        Start(channel, members[static_cast<uint32_t>(draw) % members.size()], x, y, strip, now);
        break;
    }
    }
}

std::vector<std::unique_ptr<CAnimPlayer>> CreateChannelPlayers(const CIsoGraphic& g) {
    // One entry per channel, null where there is no player, so that an index means the same
    // channel in both lists.
    std::vector<std::unique_ptr<CAnimPlayer>> players(g.channels.size());
    for (size_t i = 0; i < g.channels.size(); ++i) {
        const CAnimChannel& ch = g.channels[i];
        if (ch.clips.empty()) continue;
        const CAnimFrameSet& first = ch.clips[0];
        const int32_t kind = static_cast<int32_t>(first.header.size());
        if (kind != 2 && kind != 4 && kind != 5 && kind != 7 && kind != 9) continue;
        // Data that would divide by nothing makes the channel silent.
        bool sound = true;
        for (const CAnimFrameSet& c : ch.clips) {
            // The first clip fixes the kind, so every clip needs at least that many header values,
            // a positive frame time and at least one frame.
            if (c.header.size() < static_cast<size_t>(kind) || c.header[0] <= 0 || c.frames.empty())
                sound = false;
            if ((kind == 5 || kind == 7 || kind == 9) && c.header.size() > 3 && c.header[3] <= 0)
                sound = false;
        }
        if (kind == 7 || kind == 9) {
            // Every group a clip leads to must hold a clip.
            for (const CAnimFrameSet& c : ch.clips) {
                bool found = false;
                for (const CAnimFrameSet& d : ch.clips)
                    if (d.header.size() > 5 && c.header.size() > 6 && d.header[5] == c.header[6])
                        found = true;
                bool start = false;
                // Group 0 must hold a clip too, because each player begins there.
                for (const CAnimFrameSet& d : ch.clips)
                    if (d.header.size() > 5 && d.header[5] == 0) start = true;
                if (!found || !start) sound = false;
            }
        }
        if (sound) players[i] = std::make_unique<CAnimPlayer>(kind);
    }
    return players;
}

void StepPlayers(std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g, int32_t x,
                 int32_t y, int32_t strip, bool allowed, uint32_t now) {
    if (strip < 0 || static_cast<size_t>(strip) >= g.strips.size()) return;
    const IsoRect& s = g.strips[static_cast<size_t>(strip)];
    // Strips from tilesW on are placed one strip width further right. InvalidatePlayers and
    // DrawPlayers use the same rule, and the three must agree or the invalidated area misses the
    // drawn frame.
    const int32_t left = strip < g.tilesW ? x : x + s.w;
    for (size_t i = 0; i < players.size() && i < g.channels.size(); ++i)
        if (players[i]) players[i]->Step(g.channels[i], left, y, s, allowed, now);
}

void InvalidatePlayers(const std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g,
                       int32_t x, int32_t y, int32_t strip) {
    if (strip < 0 || static_cast<size_t>(strip) >= g.strips.size()) return;
    const IsoRect& s = g.strips[static_cast<size_t>(strip)];
    const int32_t left = strip < g.tilesW ? x : x + s.w;
    for (size_t i = 0; i < players.size() && i < g.channels.size(); ++i)
        if (players[i]) players[i]->InvalidateShown(g.channels[i], left, y, s);
}

void DrawPlayers(const std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g, int32_t x,
                 int32_t y, int32_t strip, uint32_t channels) {
    if (strip < 0 || static_cast<size_t>(strip) >= g.strips.size()) return;
    const IsoRect& s = g.strips[static_cast<size_t>(strip)];
    const int32_t left = strip < g.tilesW ? x : x + s.w;
    for (size_t i = 0; i < players.size() && i < g.channels.size(); ++i) {
        const CAnimPlayer* p = players[i].get();
        // The mask covers channels 0 to 31. Higher ones are always let through, as shifting by 32
        // or more is undefined.
        if (i < 32 && !(channels & (1u << i))) continue;
        // Waiting players are still drawn, since only the hidden bit takes a frame off the screen.
        if (!p || p->IsHidden() || p->Clip() >= g.channels[i].clips.size()) continue;
        g.channels[i].clips[p->Clip()].DrawFrameInStrip(left, y, s, p->frame);
    }
}
