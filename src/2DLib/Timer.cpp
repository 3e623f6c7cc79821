/*
 * Turns a clock moment into a key-time interval by taking the time since m_startTime, wrapping it
 * over m_total when looping and searching m_keyTimes. m_total has to equal the last key time, so
 * the methods that fill the list set both. Load, SetKeyTimes and MakeDefault begin with a reset
 * and leave the timer stopped; Start then sets it going. Evaluating changes state too: it is what
 * ends a timer that does not loop.
 */
#include "Timer.h"

#include <cmath>
#include <cstdio>

#include "2DLib/FormatPositional.h"
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"
#include "Profile.h"

float CTimer::Now() {
    return static_cast<float>(g_FrameClock.frameTotal);
}

void CTimer::Reset() {
    m_keyTimes.clear();
    m_interval = 0;
    m_number = -1;
    m_startTime = 0.0f;
    m_stopTime = 0.0f;
    m_total = 0.0f;
    m_running = false;
    m_loop = false;
    m_iniFile.clear();
}

// Count is the number of intervals, so the list gets Count + 1 key times with 0 put in front. A
// failed load leaves the timer empty, not with its earlier keys.
bool CTimer::Load(const char* iniFile, int32_t number) {
    Reset();
    if (number < 0 || !iniFile) return false;
    char section[64];
    FormatPositional(section, sizeof section, "TIMER%d", number);
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, iniFile);
    const std::string times = ini2d::GetString(section, "Times", "1", iniFile);
    if (count < 0 || count >= kMaxTimerKeys || times.empty()) {
        Reset();
        return false;
    }
    const std::vector<std::string> tokens = ini2d::SplitTokens(times, false);
    std::vector<float> keys(static_cast<size_t>(count) + 1, 0.0f);
    // A missing or unreadable token repeats the last step. Count 3 with Times "500 800" gives the
    // keys 0, 500, 800 and 1100; with no readable token at all the keys lie 1000 apart.
    float step = 1000.0f;
    for (int32_t k = 1; k <= count; ++k) {
        float value = 0.0f;
        const size_t i = static_cast<size_t>(k - 1);
        if (i < tokens.size() && std::sscanf(tokens[i].c_str(), "%f", &value) == 1 && std::isfinite(value)) {
            keys[static_cast<size_t>(k)] = value;
            step = value - keys[static_cast<size_t>(k - 1)];
        } else {
            keys[static_cast<size_t>(k)] = keys[static_cast<size_t>(k - 1)] + step;
        }
    }
    m_keyTimes = std::move(keys);
    m_total = m_keyTimes.back();
    m_iniFile = iniFile;
    m_number = number;
    return true;
}

bool CTimer::Save(const char* iniFile) const {
    if (m_keyTimes.empty() || m_number == -1 || !iniFile) return false;
    char section[64];
    FormatPositional(section, sizeof section, "TIMER%d", m_number);
    char count[32];
    FormatPositional(count, sizeof count, "%d", static_cast<int32_t>(m_keyTimes.size()));
    std::string times;
    for (float t : m_keyTimes) {
        char one[32];
        // Fractions are dropped: 12.7 is written as 12.
        FormatPositional(one, sizeof one, "%d ", static_cast<int32_t>(t));
        times += one;
    }
    // Both keys are written before the results are joined, so a failure of the first does not skip
    // the second.
    const bool a = WritePrivateProfileStringA(section, "Count", count, iniFile);
    const bool b = WritePrivateProfileStringA(section, "Times", times.c_str(), iniFile);
    return a && b;
}

bool CTimer::Start(bool run, bool loop, float startTime) {
    if (!run) {
        m_startTime = startTime;
        m_stopTime = Now();
        m_running = false;
        m_loop = loop;
        m_interval = 0;
    } else if (startTime == -1.0f) {
        m_startTime = Now();
        m_running = true;
        m_loop = loop;
        m_interval = 0;
    } else {
        // m_running and m_loop stay as they were, so this neither starts a stopped timer nor stops
        // a running one.
        m_startTime = startTime;
        m_interval = 0;
    }
    return true;
}

void CTimer::Stop() {
    m_startTime = -1.0f;
    m_stopTime = Now();
    m_running = false;
    m_loop = false;
    m_interval = 0;
}

bool CTimer::AddKeyTime(float t) {
    if (m_running) Stop();
    // Written as a negated comparison so that a NaN is refused too.
    if (!m_keyTimes.empty() && !(t > m_keyTimes.back())) return false;
    if (m_keyTimes.size() >= static_cast<size_t>(kMaxTimerKeys)) return false;
    m_keyTimes.push_back(t);
    m_total = t;
    return true;
}

// The order of the times is not checked; the search in EvaluateAt needs them ascending. The reset
// also clears the number, so IsRunning stays false until SetNumber is called.
bool CTimer::SetKeyTimes(uint32_t n, const float* times) {
    if (n == 0 || !times) return false;
    Reset();
    m_keyTimes.assign(times, times + n);
    m_total = m_keyTimes.back();
    return true;
}

void CTimer::MakeDefault() {
    Reset();
    m_keyTimes = {0.0f, 1000.0f};
    m_total = 1000.0f;
    m_iniFile = "./scripts/default.ini";
    m_number = 0;
}

bool CTimer::EvaluateAt(float t, uint32_t& next, float& percent) {
    const uint32_t count = GetKeyCount();
    if (count == 0) {
        next = 1;
        percent = 0.0f;
        return false;
    }
    if (t < m_startTime) t = m_startTime;
    // At the end the answer is the last key time with 0 percent, not 100. Keeping t as the stop
    // time makes later EvaluateNow calls give the same answer.
    if (t >= m_startTime + m_total && !m_loop) {
        m_stopTime = t;
        m_running = false;
        next = count - 1;
        percent = 0.0f;
        return true;
    }
    // A single key time forms no interval; next and percent keep the caller's values.
    if (count < 2) return false;
    float r = m_total != 0.0f ? (t - m_startTime) / m_total : 0.0f;
    // Keeps only the fraction of the current pass. With keys 0, 500, 800 and start 200, a looping
    // timer at 1900 gives 1700 / 800 = 2.125, so p is 100: next 1, 20 percent.
    r -= std::floor(r);
    const float p = r * m_total;
    const uint32_t intervals = count - 1;
    // Starts at the interval found last, since successive moments mostly fall in the same or the
    // following one, and wraps round to the first.
    uint32_t i = m_interval < intervals ? m_interval : 0;
    bool found = false;
    for (uint32_t step = 0; step < count; ++step) {
        if (m_keyTimes[i] <= p && p < m_keyTimes[i + 1]) {
            found = true;
            break;
        }
        i = i + 1 < intervals ? i + 1 : 0;
    }
    m_interval = i;
    next = i + 1;
    const float length = m_keyTimes[i + 1] - m_keyTimes[i];
    percent = length != 0.0f ? (p - m_keyTimes[i]) / length * 100.0f : 0.0f;
    // False when p lies in no interval, as when the first key time is above p; next and percent
    // are written even so.
    return found;
}

bool CTimer::EvaluateNow(uint32_t& next, float& percent) {
    const float now = Now();
    if (now < m_startTime) {
        next = 1;
        percent = 0.0f;
        return true;
    }
    return EvaluateAt(m_running ? now : m_stopTime, next, percent);
}

// m_running falls only on a stop or when an evaluation reaches the end, so a timer past its end
// counts as running until it is evaluated.
bool CTimer::IsRunning() const {
    return !m_keyTimes.empty() && m_number != -1 && m_running;
}

bool CTimer::SetNumber(int32_t number) {
    if (number < 0) return false;
    m_number = number;
    return true;
}

// Copies the running state, start time and number along with the keys, so the copy carries on from
// the same point.
void CTimer::CopyTo(CTimer& other) const {
    if (&other == this) return;
    other = *this;
}
