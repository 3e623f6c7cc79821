#pragma once
// A path of waypoints through which a point moves in step with its timer; buttons slide
// along one. Loads from "MOTION2D%d" sections.
#include <cstdint>
#include <memory>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/NamedObject.h"
#include "2DLib/Timer.h"

// Limit on the waypoints read from an ini file.
inline constexpr int32_t kMaxWaypoints = 4096;

class C2DMotion : public CNamedObject {
public:
    C2DMotion();
    ~C2DMotion() override = default;
    C2DMotion(const C2DMotion&) = delete;
    C2DMotion& operator=(const C2DMotion&) = delete;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t number);
    bool Save(const char* file) const;
    bool Start(bool run, bool loop);
    bool PositionAt(float t, Point3& out);
    bool PositionNow(Point3& out);
    // True when x or y moved since the last update.
    bool Update();
    bool AddWaypoint(float t, const Point3& point);
    bool SetWaypoints(uint32_t n, const Point3* points, const float* keyTimes);
    void MakeDefault();
    void Reset();
    int32_t GetNumber() const { return m_number; }
    bool SetNumber(int32_t number);
    void CopyTo(C2DMotion& other) const;

    uint32_t GetWaypointCount() const { return static_cast<uint32_t>(m_waypoints.size()); }
    const Point3& GetLastPosition() const { return m_lastPosition; }
    CTimer* GetTimer() const { return m_timer.get(); }
    bool IsAutoStart() const { return m_autoStart; }
    bool IsLooping() const { return m_loop; }

private:
    bool Interpolate(uint32_t i, uint32_t j, float percent, Point3& out) const;

    std::vector<Point3> m_waypoints;
    std::unique_ptr<CTimer> m_timer;
    int32_t m_number = -1;
    bool m_autoStart = false;
    bool m_loop = false;
    Point3 m_lastPosition{-1, -1, -1};
};
