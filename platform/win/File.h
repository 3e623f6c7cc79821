#pragma once
// Files and folders the way the game's MFC code uses them. Every name is a game path
// (backslashes, any case) and goes through plat::NativePath. Failures are return values
// and set the thread's last error; nothing throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WinTypes.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens at once; check IsOpen().
    CFile(const char* fileName, UINT openFlags);
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // Closes a file already open first. The share flags are accepted but not enforced:
    // Linux has no mandatory share modes.
    BOOL Open(const char* fileName, UINT openFlags);
    bool IsOpen() const { return m_fd >= 0; }

    // The number of bytes read; 0 at the end or on failure.
    UINT Read(void* buffer, UINT count);
    // False when not every byte was written (disk full, read-only file, not open).
    bool Write(const void* buffer, UINT count);
    // The new position from the start, or -1 when the seek failed (position unchanged).
    int64_t Seek(int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    int64_t SeekToEnd() { return Seek(0, end); }
    uint64_t GetLength() const;
    uint64_t GetPosition() const;
    // Forces written data to the disk.
    bool Flush();
    void Close();

    // The name part and the whole path as given to Open.
    std::string GetFileName() const;
    std::string GetFilePath() const { return m_path; }

    static bool Remove(const char* fileName);
    static bool Rename(const char* oldName, const char* newName);

private:
    int m_fd = -1;
    std::string m_path;
};

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Fails when the folder exists already (ERROR_ALREADY_EXISTS) or its parent is missing.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL RemoveDirectoryA(const char* path);
// Files only; a folder is refused.
BOOL DeleteFileA(const char* path);
DWORD GetFileAttributesA(const char* path);
// Copies through a temporary file beside the target, so a failed copy leaves an existing
// target as it was.
BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists);
// Fails when the target exists, as on Windows.
BOOL MoveFileA(const char* existing, const char* target);

inline BOOL CreateDirectory(const char* path, void* sa) {
    return CreateDirectoryA(path, sa);
}
inline BOOL RemoveDirectory(const char* path) {
    return RemoveDirectoryA(path);
}
inline BOOL DeleteFile(const char* path) {
    return DeleteFileA(path);
}
inline DWORD GetFileAttributes(const char* path) {
    return GetFileAttributesA(path);
}
inline BOOL CopyFile(const char* a, const char* b, BOOL failIfExists) {
    return CopyFileA(a, b, failIfExists);
}
inline BOOL MoveFile(const char* a, const char* b) {
    return MoveFileA(a, b);
}

// A folder search. FindFile collects every entry of the mask's folder whose name matches
// the mask's last part (* and ?, ignoring case), sorted by name. FindNextFile moves to the
// next entry and, as in MFC, returns FALSE when the entry it moved to is the last one.
class CFileFind {
public:
    CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    BOOL FindFile(const char* mask = "*.*");
    BOOL FindNextFile();
    void Close();

    // The accessors describe the entry FindNextFile moved to; empty before that.
    std::string GetFileName() const;
    // The mask's folder as written, followed by the name.
    std::string GetFilePath() const;
    // The name without its extension.
    std::string GetFileTitle() const;
    std::string GetRoot() const { return m_root; }
    bool IsDirectory() const;
    bool IsDots() const;
    uint64_t GetLength() const;

private:
    struct Entry {
        std::string name;
        bool directory = false;
        uint64_t length = 0;
    };
    const Entry* CurrentEntry() const;

    std::string m_root; // the mask's folder part, as written, with its separator
    std::vector<Entry> m_entries;
    size_t m_next = 0; // entries handed out so far
};

