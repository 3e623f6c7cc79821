/*
 * Moves a point along a list of waypoints, with a timer deciding how far it has come. Key time i
 * of the timer belongs to waypoint i, and AddWaypoint and SetWaypoints fill both lists together. A
 * position query asks the timer for the waypoint ahead and the percentage of the interval passed,
 * then blends the waypoints on either side. Update polls this and compares the result with the
 * position it last kept.
 */
#include "2DMotion.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"
#include "Profile.h"

C2DMotion::C2DMotion() : CNamedObject("C2DMotion") {}

CString C2DMotion::GetClassName() const {
    return CString("C2DMotion");
}

void C2DMotion::Reset() {
    m_waypoints.clear();
    m_timer.reset();
    m_number = -1;
    m_autoStart = false;
    m_loop = false;
    // A path starting anywhere but x = -1, y = -1 makes the first Update report a move.
    m_lastPosition = Point3{-1, -1, -1};
}

bool C2DMotion::Load(const char* file, int32_t number) {
    // Clearing first means a load that fails leaves an empty motion with number -1, not the old
    // path.
    Reset();
    if (number < 0) number = 0;
    const char* f = ini2d::FileOrDefault(file);
    char section[64];
    FormatPositional(section, sizeof section, "MOTION2D%d", number);
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, f);
    const std::string points = ini2d::GetString(section, "WayPoints", "0 0 0", f);
    const int32_t timerNumber = g_IniCache.GetInt(section, "Timer", -1, f);
    const std::string timerValue = ini2d::GetString(section, "TimerFile", f, f);
    if (count == -1 || points.empty() || timerNumber == -1 || timerValue.empty()) return false;
    if (count < 0 || count > kMaxWaypoints) return false;

    std::string timerFile = timerValue;
    // A quoted value yields its first token as the path; without quotes the whole value is the
    // path, spaces included.
    if (timerValue.find('"') != std::string::npos) {
        const std::vector<std::string> tokens = ini2d::SplitTokens(timerValue, true);
        timerFile = tokens.empty() ? std::string() : tokens[0];
    }

    // Count caps the numbers read, and an incomplete last triple is dropped: Count 2 with "1 2 3
    // 4" gives the single waypoint (1, 2, 3). A token that is no number counts as 0.
    std::vector<int32_t> values;
    for (const std::string& token : ini2d::SplitTokens(points, false)) {
        if (values.size() >= static_cast<size_t>(count) * 3) break;
        int32_t v = 0;
        std::sscanf(token.c_str(), "%d", &v);
        values.push_back(v);
    }
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        m_waypoints.push_back(Point3{values[i], values[i + 1], values[i + 2]});

    m_timer = std::make_unique<CTimer>();
    m_timer->Load(ini2d::FileOrDefault(timerFile.c_str()), timerNumber);
    m_number = number;
    m_autoStart = g_IniCache.GetInt(section, "AutoStart", 0, f) != 0;
    m_loop = g_IniCache.GetInt(section, "Loop", 0, f) != 0;
    m_timer->Start(m_autoStart, m_loop, -1.0f);
    return true;
}

bool C2DMotion::Save(const char* file) const {
    if (m_waypoints.empty() || !m_timer || m_timer->GetNumber() == -1 || !file) return false;
    char section[64];
    FormatPositional(section, sizeof section, "MOTION2D%d", m_number);
    char value[64];
    FormatPositional(value, sizeof value, "%d", static_cast<int32_t>(m_waypoints.size()));
    if (!WritePrivateProfileStringA(section, "Count", value, file)) return false;
    std::string points;
    for (const Point3& p : m_waypoints) {
        FormatPositional(value, sizeof value, "%d %d %d ", p.x, p.y, p.z);
        points += value;
    }
    if (!WritePrivateProfileStringA(section, "WayPoints", points.c_str(), file)) return false;
    FormatPositional(value, sizeof value, "%d", m_timer->GetNumber());
    if (!WritePrivateProfileStringA(section, "Timer", value, file)) return false;
    if (!WritePrivateProfileStringA(section, "TimerFile", m_timer->GetIniFile().c_str(), file)) return false;
    return m_timer->Save(m_timer->GetIniFile().c_str());
}

bool C2DMotion::Start(bool run, bool loop) {
    if (m_timer) m_timer->Start(run, loop, -1.0f);
    return true;
}

// percent runs from 0 at i to 100 at j; above 100 the point continues past j. The offset is
// truncated toward zero: from 10 to 0 at 25 percent it is -2.5, cut to -2, giving 8. On failure
// out is untouched, which Update relies on.
bool C2DMotion::Interpolate(uint32_t i, uint32_t j, float percent, Point3& out) const {
    if (i >= m_waypoints.size() || j >= m_waypoints.size() || percent < 0.0f) return false;
    const float f = percent / 100.0f;
    const Point3& a = m_waypoints[i];
    const Point3& b = m_waypoints[j];
    out.x = a.x + static_cast<int32_t>(static_cast<float>(b.x - a.x) * f);
    out.y = a.y + static_cast<int32_t>(static_cast<float>(b.y - a.y) * f);
    out.z = a.z + static_cast<int32_t>(static_cast<float>(b.z - a.z) * f);
    return true;
}

bool C2DMotion::PositionAt(float t, Point3& out) {
    if (!m_timer) return false;
    // Asking for a position sets a stopped timer going, started with the current time and not with
    // t.
    if (!m_timer->IsRunning()) {
        m_timer->Start(true, m_timer->IsLooping(), CTimer::Now());
        m_autoStart = true;
    }
    uint32_t next = 0;
    float percent = 0.0f;
    m_timer->EvaluateAt(t, next, percent);
    const uint32_t w = GetWaypointCount();
    // A timer of one key time gives no interval; the path then rests on its first waypoint.
    if (next == 0) return Interpolate(0, w > 1 ? 1 : 0, 0.0f, out);
    if (w == 1) return Interpolate(0, 0, 100.0f, out);
    // With 4 waypoints, next = 2 and percent = 50 give the middle between waypoints 1 and 2; next
    // = 4 or more uses the last segment, 2 to 3.
    if (next < w) return Interpolate(next - 1, next, percent, out);
    if (w < 2) return false;
    return Interpolate(w - 2, w - 1, percent, out);
}

bool C2DMotion::PositionNow(Point3& out) {
    return PositionAt(CTimer::Now(), out);
}

bool C2DMotion::Update() {
    // Seeded with the last position so that a failed query counts as no move. A change in z alone
    // is neither reported nor stored.
    Point3 p = m_lastPosition;
    PositionNow(p);
    if (p.x != m_lastPosition.x || p.y != m_lastPosition.y) {
        m_lastPosition = p;
        return true;
    }
    return false;
}

bool C2DMotion::AddWaypoint(float t, const Point3& point) {
    if (!m_timer) m_timer = std::make_unique<CTimer>();
    // The point is kept only if the timer accepts its key time, or the two lists would fall out of
    // step. The result is true either way.
    if (m_timer->AddKeyTime(t))
        m_waypoints.push_back(point);
    else
        m_timer->Start(false, false, -1.0f);
    return true;
}

bool C2DMotion::SetWaypoints(uint32_t n, const Point3* points, const float* keyTimes) {
    m_waypoints.clear();
    m_timer.reset();
    if (n == 0 || !points) return false;
    if (n > static_cast<uint32_t>(kMaxWaypoints)) return false;
    m_waypoints.assign(points, points + n);
    m_timer = std::make_unique<CTimer>();
    return m_timer->SetKeyTimes(n, keyTimes);
}

void C2DMotion::MakeDefault() {
    Reset();
    AddWaypoint(0.0f, Point3{0, 0, 0});
    AddWaypoint(1000.0f, Point3{0, 0, 0});
}

bool C2DMotion::SetNumber(int32_t number) {
    if (number < 0) return false;
    m_number = number;
    return true;
}

void C2DMotion::CopyTo(C2DMotion& other) const {
    // Without this check a self-copy would destroy the timer below before it could be copied.
    if (&other == this) return;
    other.m_autoStart = m_autoStart;
    other.m_loop = m_loop;
    other.m_number = m_number;
    other.m_lastPosition = m_lastPosition;
    other.m_waypoints = m_waypoints;
    other.m_timer.reset();
    if (m_timer) {
        other.m_timer = std::make_unique<CTimer>();
        m_timer->CopyTo(*other.m_timer);
    }
}
