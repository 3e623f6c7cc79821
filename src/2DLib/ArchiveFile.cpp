#include "ArchiveFile.h"

#include "2DLib/CurrentArchive.h"
#include "Archiver.h"

#include <cstdint>

CArchiveFile::CArchiveFile() : handle(0) {}

uint32_t CArchiveFile::Open(const char* name, int32_t /*mode*/) {
    // Reopening without Close would leak the first member's bytes.
    Close();
    handle = arc_CreateFile(GetCurrentArchive(), name);
    return handle;
}

void CArchiveFile::Close() {
    if (handle) arc_ReleaseFile(handle);
    handle = 0;
}

int32_t CArchiveFile::Read(void* buffer, int32_t count) {
    if (!handle) return 0;
    return arc_Read(handle, buffer, count);
}

int32_t CArchiveFile::Seek(int32_t offset, int32_t origin) {
    if (!handle) return 0;
    // Computed wide: a large offset must not overflow; the library clamps to the file.
    int64_t target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t{arc_GetPos(handle)} + offset;
        break;
    case 2:
        target = int64_t{arc_FileLength(handle)} - offset;
        break;
    default:
        target = 0;
        break;
    }
    if (target < 0) target = 0;
    if (target > INT32_MAX) target = INT32_MAX;
    return arc_Seek(handle, static_cast<int32_t>(target));
}

int32_t CArchiveFile::GetLength() {
    if (!handle) return 0;
    return arc_FileLength(handle);
}
