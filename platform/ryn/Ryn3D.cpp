// The 3D part: worlds of objects, the projection and a 3D pass that places each object's
// sprite on the screen. Meshes, polygons, lights and fog are not drawn by this renderer.
#include "RynCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

using namespace ryn;

namespace {

// Keeps 3D objects in numbered worlds and draws each textured one as a flat sprite. A world owns
// its objects, while callers hold raw pointers that most entry points look up in the worlds before
// use. To draw, the projection is rebuilt from the library's zoom and view, each object's position
// is summed up its parent chain, and the sprite is scaled by depth and stretched onto the render
// target. ryn_DrawScene and ryn_DrawSingleObject work only between ryn_Begin3D and ryn_Finish3D.
struct World {
    std::vector<std::unique_ptr<RynObject>> objects;
};

std::map<uint32_t, World> g_worlds;
uint32_t g_nextWorld = 1;
uint32_t g_activeWorld = 0;

// Objects made while no world is active belong to world 0, which always exists.
World& WorldOf(uint32_t handle) {
    // The subscript creates world 0 on first use, and again after Reset3D has emptied the map. An
    // unknown handle falls back to it.
    return g_worlds[g_worlds.count(handle) ? handle : 0];
}

RynObject* NewObject() {
    auto object = std::make_unique<RynObject>();
    std::memset(object.get(), 0, sizeof(RynObject));
    // Both matrices start as the identity; all other fields stay zero, so a new object has no
    // parent, texture or radius.
    for (int r = 0; r < 3; ++r)
        object->orientation[r][r] = object->packed[r][r] = 1.0f;
    object->world = g_worlds.count(g_activeWorld) ? g_activeWorld : 0;
    RynObject* raw = object.get();
    // The list moves the owning pointer, not the object, so the raw pointer stays valid when the
    // list grows.
    WorldOf(raw->world).objects.push_back(std::move(object));
    return raw;
}

// Takes an object out of its world and hands ownership to the caller. The pointer is only
// compared, not read, so null or an unknown address just gives null. Parent links may cross
// worlds, which is why the children are sought in all of them.
std::unique_ptr<RynObject> Detach(RynObject* object) {
    for (auto& [handle, world] : g_worlds) {
        auto& list = world.objects;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
        if (it == list.end()) continue;
        std::unique_ptr<RynObject> owned = std::move(*it);
        list.erase(it);
        // Children of a freed object become top-level objects.
        for (auto& [h, w] : g_worlds)
            for (auto& o : w.objects)
                if (o->parent == object) o->parent = nullptr;
        return owned;
    }
    return nullptr;
}

// Looks the address up without reading through it, so entry points can call this before touching
// the object. The cost grows with the number of objects in all worlds.
bool Known(const RynObject* object) {
    if (!object) return false;
    for (const auto& [handle, world] : g_worlds)
        for (const auto& o : world.objects)
            if (o.get() == object) return true;
    return false;
}

// Frees the texture only if this object loaded it; the object itself goes when the parameter
// leaves scope.
void Release(std::unique_ptr<RynObject> object) {
    if (object && object->ownsTexture) ryn_FreeMemoryTexture(object->texture);
}

// The object is created only after the file has been parsed and its radius checked, so a failed
// load leaves nothing behind in the world.
RynObject* LoadObjectFile(const char* file, uint32_t flags) {
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(file, bytes) || bytes.size() > 64 * 1024) return nullptr;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    // Only the start of the line is compared, so a trailing carriage return does no harm.
    if (!std::getline(in, line) || line.rfind("rynobject 1", 0) != 0) return nullptr;
    float radius = 1.0f, position[3] = {0, 0, 0};
    std::string texture;
    // Unknown keys are skipped and a repeated key overrides the earlier one. A texture name ends
    // at the first space.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "radius")
            fields >> radius;
        else if (key == "position")
            fields >> position[0] >> position[1] >> position[2];
        else if (key == "texture")
            fields >> texture;
    }
    if (!std::isfinite(radius) || radius < 0.0f) return nullptr;
    RynObject* object = NewObject();
    object->radius = radius;
    std::copy(position, position + 3, object->position);
    if (!texture.empty()) {
        object->texture = ryn_LoadMemoryTexture(texture.c_str(), flags | RYN_TEX_ALPHA | 1);
        // If the image fails to load, the object is still returned, but it draws nothing and owns
        // nothing.
        object->ownsTexture = object->texture != 0;
    }
    return object;
}

// Camera-space position: the sum of the positions up the parent chain (the camera sits at
// the origin looking along +z).
void Place(RynObject& object) {
    // Only positions count; angles and orientation are not applied. A child at (1, 0, 5) under a
    // parent at (0, 2, 10) lands at (1, 2, 15).
    float p[3] = {object.position[0], object.position[1], object.position[2]};
    int depth = 0;
    // The limit of 64 ancestors ends the walk even if the links formed a loop.
    for (const RynObject* up = object.parent; up && depth < 64; up = up->parent, ++depth)
        for (int i = 0; i < 3; ++i)
            p[i] += up->position[i];
    std::copy(p, p + 3, object.camera);
}

// A hidden ancestor hides everything below it, within the same limit of 64 links.
bool Hidden(const RynObject& object) {
    int depth = 0;
    for (const RynObject* o = &object; o && depth < 64; o = o->parent, ++depth)
        if (o->flags & RYN_OBJECT_HIDDEN) return true;
    return false;
}

// Expects an up-to-date projection, so callers run UpdateProjection first. The camera position is
// refreshed even when nothing is drawn.
void DrawObject(RynObject& object) {
    Place(object);
    if (Hidden(object) || !object.texture) return;
    const float* p = Lib().projection;
    const float depth = object.camera[2];
    // Written as negated comparisons so that a NaN depth is rejected too. An object exactly on the
    // near or far plane is not drawn.
    if (!(depth > p[6]) || !(depth < p[7])) return;
    const float sx = p[0] * object.camera[0] / depth + p[4];
    const float sy = p[1] * object.camera[1] / depth + p[5];
    // The diameter in pixels: with zoom 500, radius 2 and depth 100 it is 500 * 2 * 2 / 100 = 20.
    // Only the x zoom is used, so the sprite stays square.
    const float size = p[0] * object.radius * 2.0f / depth;
    Surface* image = Texture(object.texture);
    // Sprites under one pixel are skipped, as are those with a negative x zoom. The upper limits
    // keep large values within the range of the integer casts below.
    if (!image || !(size >= 1.0f) || size > 16384.0f || std::fabs(sx) > 1e6f || std::fabs(sy) > 1e6f) return;
    const int32_t s = static_cast<int32_t>(size);
    // The program's own render source is put back after the stretch.
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(object.texture));
    ryn_StretchBitmapRect(0, 0, image->width, image->height, static_cast<int32_t>(sx) - s / 2,
                          static_cast<int32_t>(sy) - s / 2, s, s);
    ryn_SetRenderSource(previous);
}

// The view and the planes can change outside this file's functions, so the values are rebuilt
// before each use. The centre is found in whole pixels: a view from 100 to 741 gives 100 + 641 / 2
// = 420.
void UpdateProjection() {
    Library& lib = Lib();
    float* p = lib.projection;
    p[0] = lib.zoom[0];
    p[1] = lib.zoom[1];
    p[2] = lib.zoom[2];
    p[3] = 0.0f;
    p[4] = static_cast<float>(lib.view.left + (lib.view.right - lib.view.left) / 2);
    p[5] = static_cast<float>(lib.view.top + (lib.view.bottom - lib.view.top) / 2);
    p[6] = lib.nearZ;
    p[7] = lib.farZ;
}

} // namespace

namespace ryn {

void Reset3D() {
    for (auto& [handle, world] : g_worlds)
        for (auto& o : world.objects)
            Release(std::move(o));
    // The loop above leaves empty pointers in the lists, so they must be dropped before anything
    // walks the worlds again.
    g_worlds.clear();
    g_nextWorld = 1;
    g_activeWorld = 0;
    Library& lib = Lib();
    lib.zoom[0] = lib.zoom[1] = lib.zoom[2] = 1.0f;
    lib.in3D = false;
}

void Draw3DScene() {
    UpdateProjection();
    World& world = WorldOf(g_activeWorld);
    // Far objects first, so nearer ones cover them.
    std::vector<RynObject*> order;
    // Every depth must be known before sorting, hence a separate pass.
    for (auto& o : world.objects) {
        Place(*o);
        order.push_back(o.get());
    }
    // The stable sort draws objects of equal depth in the order they were created, so their
    // overlap does not flicker between frames.
    std::stable_sort(order.begin(), order.end(),
                     [](const RynObject* a, const RynObject* b) { return a->camera[2] > b->camera[2]; });
    for (RynObject* o : order)
        DrawObject(*o);
}

} // namespace ryn

int32_t ryn_SetZoomFactor_impl(float x, float y, float z) {
    Library& lib = Lib();
    // Checked before anything is stored, so a rejected call leaves the old zoom whole.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
    lib.zoom[0] = x;
    lib.zoom[1] = y;
    lib.zoom[2] = z;
    UpdateProjection();
    return 1;
}

int32_t ryn_Begin3D_impl(void) {
    Library& lib = Lib();
    UpdateProjection();
    lib.in3D = true;
    return 1;
}

// Returns 0 if no 3D pass was open. Passes do not nest: one call ends any number of ryn_Begin3D
// calls.
int32_t ryn_Finish3D_impl(void) {
    Library& lib = Lib();
    const bool was = lib.in3D;
    lib.in3D = false;
    return was ? 1 : 0;
}

int32_t ryn_DrawScene_impl(int32_t /*flags*/) {
    if (!Lib().in3D) return 0;
    Draw3DScene();
    return 1;
}

int32_t ryn_DrawSingleObject_impl(RynObject* object) {
    if (!Lib().in3D || !Known(object)) return 0;
    UpdateProjection();
    DrawObject(*object);
    return 1;
}

// The pointer leads to the library's own array, whose contents change with later projection
// updates.
const float* ryn_GetProjectionData_impl(void) {
    UpdateProjection();
    return Lib().projection;
}

RynObject* ryn_LoadObject_impl(const char* file, uint32_t flags) {
    return LoadObjectFile(file, flags);
}
RynObject* ryn_LoadZObject_impl(const char* file, uint32_t flags) {
    return LoadObjectFile(file, flags);
}
RynObject* ryn_AddNullObject_impl(void) {
    return NewObject();
}

// The clone goes into the active world, keeps the original's parent and does not bring its
// children. It shares the original's texture, so the original must be kept as long as the clone is
// drawn.
RynObject* ryn_CloneObject_impl(RynObject* object) {
    if (!Known(object)) return nullptr;
    RynObject copy = *object;
    RynObject* clone = NewObject();
    // The copy overwrites this field with the original's world, but the clone is stored in the
    // active one.
    const uint32_t world = clone->world;
    *clone = copy;
    clone->world = world;
    clone->ownsTexture = 0; // the original keeps its texture
    return clone;
}

int32_t ryn_FreeObject_impl(RynObject* object) {
    std::unique_ptr<RynObject> owned = Detach(object);
    if (!owned) return 0;
    Release(std::move(owned));
    return 1;
}

int32_t ryn_FreeZObject_impl(RynObject* zObject) {
    return ryn_FreeObject(zObject);
}

// Empties every world, not just the active one; the worlds and their handles remain.
int32_t ryn_FreeAllObjects_impl(void) {
    for (auto& [handle, world] : g_worlds) {
        for (auto& o : world.objects)
            Release(std::move(o));
        world.objects.clear();
    }
    return 1;
}

int32_t ryn_AddChildObject_impl(RynObject* parent, RynObject* child) {
    if (!Known(parent) || !Known(child) || parent == child) return 0;
    // If A is above B and B above C, putting A under C walks C, B, A and is refused. This walk has
    // no depth limit and relies on the chain being free of loops.
    for (const RynObject* up = parent; up; up = up->parent)
        if (up == child) return 0; // no cycles
    // Replaces any earlier parent. The child's position is unchanged and now counts from the new
    // parent.
    child->parent = parent;
    return 1;
}

int32_t ryn_RemoveChildObject_impl(RynObject* parent, RynObject* child) {
    if (!Known(child) || child->parent != parent) return 0;
    child->parent = nullptr;
    return 1;
}

int32_t ryn_AddZObjectToObject_impl(RynObject* object, RynObject* zObject) {
    return ryn_AddChildObject(object, zObject);
}

int32_t ryn_RemoveZObject_impl(RynObject* zObject) {
    if (!Known(zObject)) return 0;
    zObject->parent = nullptr;
    return 1;
}

// Updates the camera position of this object alone, not of its children, and works outside a 3D
// pass.
int32_t ryn_RecalcHirarchy_impl(RynObject* object) {
    if (!Known(object)) return 0;
    Place(*object);
    return 1;
}

uint32_t ryn_CreateWorld_impl(void) {
    const uint32_t handle = g_nextWorld++;
    // The subscript adds the empty world; without an entry the handle would count as unknown.
    g_worlds[handle];
    return handle;
}

uint32_t ryn_SetActiveWorld_impl(uint32_t world) {
    const uint32_t previous = g_activeWorld;
    // An unknown handle selects world 0 rather than failing.
    g_activeWorld = g_worlds.count(world) ? world : 0;
    return previous;
}

int32_t ryn_FreeWorld_impl(uint32_t world) {
    // World 0 cannot be freed.
    auto it = world ? g_worlds.find(world) : g_worlds.end();
    if (it == g_worlds.end()) return 0;
    for (auto& o : it->second.objects)
        Release(std::move(o));
    g_worlds.erase(it);
    if (g_activeWorld == world) g_activeWorld = 0;
    return 1;
}

// Entry points this renderer does not support: they change nothing and report failure.
int32_t ryn_DrawKvarnMesh_impl(uint32_t) {
    return 0;
}
int32_t ryn_FreeKvarnMesh_impl(uint32_t) {
    return 0;
}
uint32_t ryn_LoadKvarnMesh_impl(const char*, uint32_t) {
    return 0;
}
int32_t ryn_DrawMesh_impl(uint32_t) {
    return 0;
}
int32_t ryn_DrawIndexedTriangleListVB_impl(int32_t, int32_t) {
    return 0;
}
int32_t ryn_DrawTriangleListVB_impl(int32_t, int32_t) {
    return 0;
}
int32_t ryn_SetVertexBuffer_COLUV_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_SetIndexedVertexBuffer_impl(const void*, int32_t, const uint16_t*, int32_t) {
    return 0;
}
// The result also reads as "not visible", so a caller that culls by it skips the box.
int32_t ryn_IsBBoxVisible_impl(const float*) {
    return 0;
}
int32_t ryn_3dLine_impl(const float*, const float*) {
    return 0;
}
int32_t ryn_3dLine_COL_impl(const float*, const float*, uint32_t) {
    return 0;
}
int32_t ryn_3dPoly_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_COL_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_COLUV_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_UV_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_COL_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_COLUV_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_3dPoly_UV_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_3dTrans_FromObject_impl(RynObject*) {
    return 0;
}
int32_t ryn_3dTrans_LoadIdentityMatrix_impl(void) {
    return 0;
}
int32_t ryn_3dTrans_LoadMatrix_impl(const float*) {
    return 0;
}
int32_t ryn_3dTrans_SetPivotPoint_impl(float, float, float) {
    return 0;
}
int32_t ryn_3dTrans_SetTranslation_impl(float, float, float) {
    return 0;
}
int32_t ryn_3dTrans_SetLightMatrix_impl(const float*) {
    return 0;
}
uint32_t ryn_AddDirectionalLight_impl(float, float, float, uint32_t) {
    return 0;
}
uint32_t ryn_AddPointLight_impl(float, float, float, float, uint32_t) {
    return 0;
}
int32_t ryn_CleanupSorttable_impl(void) {
    return 0;
}
int32_t ryn_DisableSortFlags_impl(uint32_t) {
    return 0;
}
int32_t ryn_EnableFog_impl(int32_t) {
    return 0;
}
int32_t ryn_EnableSortFlags_impl(uint32_t) {
    return 0;
}
int32_t ryn_EnableBackfaceCulling_impl(int32_t) {
    return 0;
}
int32_t ryn_InitSorttable_impl(int32_t) {
    return 0;
}
int32_t ryn_RemoveLight_impl(uint32_t) {
    return 0;
}
// The output buffer is left unwritten.
int32_t ryn_RotatePointBuffer_impl(const float*, float*, int32_t) {
    return 0;
}
int32_t ryn_SetConstantZVal_impl(float) {
    return 0;
}
int32_t ryn_SetFogColor_impl(uint32_t) {
    return 0;
}
int32_t ryn_SetFogExp_impl(float) {
    return 0;
}
int32_t ryn_SetFogExp2_impl(float) {
    return 0;
}
int32_t ryn_SetFogLinear_impl(float, float) {
    return 0;
}
int32_t ryn_SetLightColor_impl(uint32_t, uint32_t) {
    return 0;
}
int32_t ryn_SetLightColorAmbient_impl(uint32_t) {
    return 0;
}
int32_t ryn_SetLightDirection_impl(uint32_t, float, float, float) {
    return 0;
}
int32_t ryn_SetLightPosition_impl(uint32_t, float, float, float) {
    return 0;
}
// The projection centre stays the middle of the view.
int32_t ryn_Set3DOrigin_impl(float, float) {
    return 0;
}
int32_t ryn_SetSortScaleValue_impl(float) {
    return 0;
}
int32_t ryn_SetYAxis_impl(int32_t) {
    return 0;
}
int32_t ryn_SetZBufferMode_impl(int32_t) {
    return 0;
}
int32_t ryn_SetZWrite_impl(int32_t) {
    return 0;
}
