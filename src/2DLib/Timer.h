#pragma once
// A timer of key times on the frame clock: asked for a moment, it answers in which interval
// between two key times the moment lies ("next" = the key time that ends it) and how far into
// that interval it is, in percent. Timers load from "TIMER%d" sections.
#include <cstdint>
#include <string>
#include <vector>

// Limit on the key times read from an ini file; more fails the load.
inline constexpr int32_t kMaxTimerKeys = 4096;

class CTimer {
public:
    CTimer() = default;
    virtual ~CTimer() = default;

    bool Load(const char* iniFile, int32_t number);
    bool Save(const char* iniFile) const;
    // run false stops; run true with start time -1.0 starts now; any other start time only
    // moves the start. Always true.
    bool Start(bool run, bool loop, float startTime);
    // Appended only when later than the last key time; a running timer is stopped first.
    bool AddKeyTime(float t);
    // False for n = 0 or no array; otherwise the timer is reset and takes the n times.
    bool SetKeyTimes(uint32_t n, const float* times);
    // Key times 0 and 1000 of "./scripts/default.ini", number 0.
    void MakeDefault();
    bool EvaluateAt(float t, uint32_t& next, float& percent);
    bool EvaluateNow(uint32_t& next, float& percent);
    bool IsRunning() const;
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_keyTimes.size()); }
    int32_t GetNumber() const { return m_number; }
    // Refuses negative numbers.
    bool SetNumber(int32_t number);
    const std::string& GetIniFile() const { return m_iniFile; }
    void Reset();
    void CopyTo(CTimer& other) const;

    const std::vector<float>& GetKeyTimes() const { return m_keyTimes; }
    float GetStartTime() const { return m_startTime; }
    float GetTotal() const { return m_total; }
    bool IsLooping() const { return m_loop; }

    // The frame clock's time in milliseconds, the timers' "now".
    static float Now();

private:
    void Stop();

    std::vector<float> m_keyTimes;
    uint32_t m_interval = 0; // the interval found last
    int32_t m_number = -1;
    float m_startTime = 0.0f;
    float m_stopTime = 0.0f;
    float m_total = 0.0f;
    bool m_running = false;
    bool m_loop = false;
    std::string m_iniFile;
};
