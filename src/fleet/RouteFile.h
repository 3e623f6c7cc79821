#pragma once
// Route files: one ring of route stops, packed, in "save\AutoRoute\<name>.rou". The name is
// typed by the player, so it becomes part of a path only after it has been checked.
#include <cstddef>
#include <cstdint>

constexpr size_t ROUTE_NAME_MAX = 32;
// A ring longer than this is no route a player built; larger files are refused unread.
constexpr uint32_t ROUTE_FILE_MAX_STOPS = 4096;
constexpr const char* ROUTE_FILE_FOLDER = "save\\AutoRoute";
constexpr const char* ROUTE_FILE_EXTENSION = ".rou";

enum class RouteNameCheck : uint8_t {
    Ok,
    Empty,
    TooLong,
    Separator,
    DotDot,
    ControlCharacter,
};

// Whether the name may name a route file: 1..ROUTE_NAME_MAX characters, no path separators
// or drive colon, no "..", no control characters.
RouteNameCheck CheckRouteName(const char* name);
inline bool IsValidRouteName(const char* name) {
    return CheckRouteName(name) == RouteNameCheck::Ok;
}
// The message the route editor shows for a refused name; empty for a good one.
const char* GetRouteNameMessage(RouteNameCheck check);
