#pragma once
// Creature animation (LCR) files: the reader that fills an animation set and the texture cache
// the figures share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCreatureLoader;
class CCreatureVars;

// Fills `set` from the file `name` of the data archives. A missing file, another version, a
// direction count of 0 or not a power of two, or any count or offset past the end leaves the
// set untouched and answers false; a sprite texture that does not load answers false with the
// tables filled.
bool LoadCreatureAnimation(CCreatureLoader& loader, const char* name, CCreatureVars& set, uint32_t extra);
// The same from a file image already in memory.
bool LoadCreatureAnimationBytes(CCreatureLoader& loader, const uint8_t* data, size_t size, CCreatureVars& set,
                                uint32_t extra);
// The creature type at offset 4; -1 when the image is too short.
int32_t ReadLcrType(const uint8_t* data, size_t size);
// The class block of the file `name` of the data archives: its dwords (none when the count is
// 0). False when the file does not open or its block runs past its end.
bool ReadLcrClassBlock(const char* name, std::vector<uint32_t>& values);
// The animation files of a creature folder: those its "files.lst" names, in its order, or
// without a list every file of the folder with the extension.
std::vector<std::string> CreatureFileNames(const std::string& folder, const std::string& extension);
// `kind` is the creature type of the file that names the texture (-1: none).
bool GetCreatureTexture(const char* name, uint32_t& out, uint32_t colourKey, uint32_t extra,
                        int32_t kind = -1);
void ClearCreatureTextures();
size_t CreatureTextureCount();
// Drops the decoded pictures of the creature types `kindReleased` picks; their handles stay.
void ReleaseAnimSurfacesByKind(bool (*kindReleased)(int32_t kind));
// Has the released pictures decode again ahead of their first draw.
void RestoreAnimSurfaces();
// Has the pictures of the creature types `kind` picks decode ahead of their first draw.
void PrefetchCreatureTextures(bool (*kind)(int32_t kind));
bool IsCreatureTextureReleased(uint32_t handle);
