#pragma once
// The archive library: data files packed into container archives ("q9arch%d_eng.cpr",
// zip files inside). A container is a list of archive files searched in the order they were
// appended; the first archive that holds a name wins. Handles are 32-bit, 0 for none.
// Container 0 stands for plain files on disk, so readers can try the current container and
// then 0 with the same calls. Member names are stored with backslashes and found whatever
// their case and separator, with or without a leading "./" or ".\".
// Every call may be made from any thread; the tables are guarded by one lock.
#include <cstdint>

// A new, empty container; the name is kept for diagnostics, the flags are not used.
uint32_t arc_CreateContainerEx(const char* name, int flags);
// Non-zero when the archive file was added, 0 when it does not exist, is no archive or is
// damaged (the container is then unchanged).
int arc_AppendArchive(uint32_t container, const char* archiveFile);
// Releases the container; files, mappings and enumerations made from it stay usable.
void arc_ReleaseContainer(uint32_t container);
// A read-only container of one archive file, 0 on failure.
uint32_t cpr_OpenArchiveRO(const char* path);

// File handle, 0 when the member is missing or cannot be read. With container 0 the name
// is the path of a plain file.
uint32_t arc_CreateFile(uint32_t container, const char* memberName);
// Bytes read (what is left when fewer than `count`), 0 on a bad handle.
int32_t arc_Read(uint32_t file, void* buffer, int32_t count);
// Moves to an absolute position (clamped to the file); returns the new position, -1 on a bad handle.
int32_t arc_Seek(uint32_t file, int32_t position);
// The position, -1 on a bad handle.
int32_t arc_GetPos(uint32_t file);
// Length in bytes, -1 when unknown.
int32_t arc_FileLength(uint32_t file);
void arc_ReleaseFile(uint32_t file);
// How many files are open: each holds its whole bytes until released.
uint32_t arc_OpenFileCount(void);

// The whole member in memory; non-zero mapping value on success, 0 and a null pointer
// when the member is missing. With container 0 the name is the path of a plain file. The
// bytes stay valid until the mapping is released; a zero byte follows them, not counted in
// the size. Releasing an unknown mapping does nothing.
uint32_t arc_CreateMemMapped(uint32_t container, const char* memberName, const void** data, uint32_t* size);
void arc_ReleaseMemMapped(uint32_t container, uint32_t mapping);

// Enumeration of member names: every member of every archive of the container, in the
// container's order, then an empty name. The name returned stays valid until the next call
// with the same enumeration. Container 0 cannot be enumerated (0 is returned).
uint32_t arc_GetFirstFileStart(uint32_t container);
const char* arc_GetNextFileName(uint32_t container, uint32_t enumeration);
void arc_GetFileNameEnd(uint32_t container, uint32_t enumeration);
