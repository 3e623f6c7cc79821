#pragma once
// The archive library: data files packed into container archives ("q9arch%d_eng.cpr",
// zip files inside). Handles are 32-bit, 0 for none. Container 0 stands for plain files on
// disk, so readers can try the current container and then 0 with the same calls.
// Member names are stored with backslashes and found whatever their case and separator.
#include <cstdint>

uint32_t arc_CreateContainerEx(const char* name, int flags);
// Non-zero when the archive file was added, 0 when it does not exist or is no archive.
int arc_AppendArchive(uint32_t container, const char* archiveFile);
void arc_ReleaseContainer(uint32_t container);
// A read-only container of one archive file, 0 on failure.
uint32_t cpr_OpenArchiveRO(const char* path);

// File handle, 0 when the member is missing.
uint32_t arc_CreateFile(uint32_t container, const char* memberName);
int32_t arc_Read(uint32_t file, void* buffer, int32_t count);
// Moves to an absolute position (clamped to the file); returns the new position, -1 on a bad handle.
int32_t arc_Seek(uint32_t file, int32_t position);
int32_t arc_GetPos(uint32_t file);
// Length in bytes, -1 when unknown.
int32_t arc_FileLength(uint32_t file);
void arc_ReleaseFile(uint32_t file);

// The whole member in memory; non-zero mapping value on success, 0 and a null pointer
// when the member is missing. Released with the container it came from.
uint32_t arc_CreateMemMapped(uint32_t container, const char* memberName, const void** data, uint32_t* size);
void arc_ReleaseMemMapped(uint32_t container, uint32_t mapping);

// Enumeration of member names; an empty name follows the last one.
uint32_t arc_GetFirstFileStart(uint32_t container);
const char* arc_GetNextFileName(uint32_t container, uint32_t enumeration);
void arc_GetFileNameEnd(uint32_t container, uint32_t enumeration);
