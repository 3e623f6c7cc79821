#pragma once
// A data file read out of the current archive container (a plain file while none is open).
// The archive holds an open file's whole bytes until it is closed: the file closes itself when
// it goes, or a reader that returns early would leave them there for good.
#include <cstdint>

class CArchiveFile {
public:
    CArchiveFile();
    virtual ~CArchiveFile() { Close(); }
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // Opens the member of the current container; returns the handle, 0 when it is missing.
    // The mode is not used. A file still open is closed first.
    uint32_t Open(const char* name, int32_t mode);
    void Close();
    // Bytes read; 0 when closed.
    int32_t Read(void* buffer, int32_t count);
    // Origin 0: from the start; 1: from the position; 2: back from the end; any other: to 0.
    // Returns the new position; 0 when closed.
    int32_t Seek(int32_t offset, int32_t origin);
    // 0 when closed.
    int32_t GetLength();

    uint32_t handle; // the archive library's file handle, 0 while closed
};
