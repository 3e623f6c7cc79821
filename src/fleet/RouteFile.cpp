/*
 * Checks the route names typed by the player and moves one ring of stops between the store and a
 * packed file. Saving and loading both pass the name through the same check before it is joined
 * into a path. Saving follows the next links and writes the stops in ring order; loading rebuilds
 * the links from that order, so the file carries no usable link values.
 */
#include "fleet/RouteFile.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/SaveGame.h"
#include "fleet/AutoRoute.h"

RouteNameCheck CheckRouteName(const char* name) {
    if (!name || !*name) return RouteNameCheck::Empty;
    // Looks at no more than 33 bytes: 32 characters pass, a 33rd gives TooLong. Past the next line
    // the terminator is known to exist, which strstr below relies on.
    const size_t length = strnlen(name, ROUTE_NAME_MAX + 1);
    if (length > ROUTE_NAME_MAX) return RouteNameCheck::TooLong;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so bytes from 0x80 up pass; as negative chars they would fall below 0x20.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return RouteNameCheck::ControlCharacter;
        if (c == '\\' || c == '/' || c == ':') return RouteNameCheck::Separator;
    }
    if (std::strstr(name, "..")) return RouteNameCheck::DotDot;
    return RouteNameCheck::Ok;
}

const char* GetRouteNameMessage(RouteNameCheck check) {
    switch (check) {
    case RouteNameCheck::Ok:
        return "";
    case RouteNameCheck::Empty:
        return "Please enter a name for the route.";
    case RouteNameCheck::TooLong:
        return "The route name is too long (at most 32 characters).";
    case RouteNameCheck::Separator:
        return "The route name must not contain \\, / or :.";
    case RouteNameCheck::DotDot:
        return "The route name must not contain \"..\".";
    case RouteNameCheck::ControlCharacter:
        return "The route name contains a character that cannot be used.";
    }
    return "The route name cannot be used.";
}

namespace {
std::string RouteFilePath(const char* name) {
    return std::string(ROUTE_FILE_FOLDER) + "\\" + name + ROUTE_FILE_EXTENSION;
}
} // namespace

bool CRouteStore::SaveRouteFile(uint16_t stop, const char* name) const {
    if (!IsValidRouteName(name)) return false;
    const uint32_t n = CountRing(stop);
    if (n == 0 || n > ROUTE_FILE_MAX_STOPS) return false;
    // The file begins with the ring's first stop, or with the given one when none is marked.
    uint16_t first = stop;
    for (uint16_t s = stop, i = 0; i < n; ++i, s = stops[s].next)
        if (stops[s].flags & ROUTESTOP_FIRST) {
            first = s;
            break;
        }
    ByteWriter out;
    out.Data().reserve(static_cast<size_t>(n) * ROUTE_STOP_SIZE);
    for (uint16_t s = first, i = 0; i < n; ++i, s = stops[s].next) {
        AutoRouteStop copy = stops[s];
        // A link is an index into this store's stops and means nothing elsewhere. Only the copy is
        // changed, so the live ring stays whole.
        copy.next = 0;
        copy.Save(out);
    }
    return WritePackedFile(RouteFilePath(name), out.Data());
}

std::unique_ptr<AutoRouteStop[]> CRouteStore::LoadRouteFile(const char* name, uint16_t& count) const {
    count = 0;
    if (!IsValidRouteName(name)) return nullptr;
    std::vector<uint8_t> image;
    if (!ReadPackedFile(RouteFilePath(name), size_t{ROUTE_FILE_MAX_STOPS} * ROUTE_STOP_SIZE, image, nullptr))
        return nullptr;
    if (image.empty() || image.size() % ROUTE_STOP_SIZE != 0) return nullptr;
    const size_t n = image.size() / ROUTE_STOP_SIZE;
    std::unique_ptr<AutoRouteStop[]> ring(new (std::nothrow) AutoRouteStop[n]);
    if (!ring) return nullptr;
    ByteReader in(image.data(), image.size());
    for (size_t i = 0; i < n; ++i) {
        ring[i].Load(in);
        // Three stops get the links 1, 2 and 0, which closes the ring; a single stop points to
        // itself.
        ring[i].next = static_cast<uint16_t>(i + 1 < n ? i + 1 : 0);
    }
    // Tested once for all stops; on failure the array is freed on return and count is still 0.
    if (!in.Ok()) return nullptr;
    count = static_cast<uint16_t>(n);
    return ring;
}
