#include "File.h"

#include "Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "Library.h"
#include "Path.h"

namespace {

bool FailErrno() {
    SetLastError(plat::ErrorFromErrno(errno));
    return false;
}

BOOL FailBool() {
    FailErrno();
    return FALSE;
}

bool ValidName(const char* name) {
    if (name && *name) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Writes all of `data`, retrying short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno();
        }
        if (n == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the file `from` to a temporary beside `to` and renames it over `to`.
bool CopyReplacing(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailErrno();
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        ::close(in);
        return false;
    }
    std::string temp = to + ".XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        FailErrno();
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = FailErrno();
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok && ::fchmod(out, st.st_mode & 07777) != 0) ok = FailErrno();
    if (::close(out) != 0 && ok) ok = FailErrno();
    if (ok) {
        // link() refuses an existing target, which gives failIfExists without a race.
        if (failIfExists) {
            if (::link(temp.c_str(), to.c_str()) != 0) ok = FailErrno();
        } else if (::rename(temp.c_str(), to.c_str()) != 0) {
            ok = FailErrno();
        }
    }
    ::unlink(temp.c_str());
    if (ok) SetLastError(ERROR_SUCCESS);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- CFile

CFile::CFile(const char* fileName, UINT openFlags) {
    Open(fileName, openFlags);
}

CFile::~CFile() {
    Close();
}

CFile::CFile(CFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

BOOL CFile::Open(const char* fileName, UINT openFlags) {
    Close();
    if (!ValidName(fileName)) return FALSE;
    int flags = O_CLOEXEC;
    switch (openFlags & 0x3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    std::string native = plat::NativePath(fileName);
    int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) return FailBool();
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    m_fd = fd;
    m_path = fileName;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0 || (!buffer && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    // A regular file may still deliver less than asked in one call; read until the end.
    while (done < count) {
        size_t want = std::min<size_t>(count - done, static_cast<size_t>(SSIZE_MAX));
        ssize_t n = ::read(m_fd, out + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FailErrno();
            break;
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

bool CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0 || (!buffer && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return WriteAll(m_fd, static_cast<const char*>(buffer), count);
}

int64_t CFile::Seek(int64_t offset, UINT from) {
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        FailErrno();
        return -1;
    }
    return pos;
}

uint64_t CFile::GetLength() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

uint64_t CFile::GetPosition() const {
    if (m_fd < 0) return 0;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

bool CFile::Flush() {
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Read-only files have nothing to flush; some file systems refuse fdatasync on them.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EBADF) return FailErrno();
    return true;
}

void CFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

std::string CFile::GetFileName() const {
    size_t cut = m_path.find_last_of("\\/");
    return cut == std::string::npos ? m_path : m_path.substr(cut + 1);
}

bool CFile::Remove(const char* fileName) {
    return DeleteFileA(fileName) != FALSE;
}

bool CFile::Rename(const char* oldName, const char* newName) {
    if (!ValidName(oldName) || !ValidName(newName)) return false;
    if (::rename(plat::NativePath(oldName).c_str(), plat::NativePath(newName).c_str()) != 0)
        return FailErrno();
    SetLastError(ERROR_SUCCESS);
    return true;
}

// ---------------------------------------------------------------- folders and files

BOOL CreateDirectoryA(const char* path, void*) {
    if (!ValidName(path)) return FALSE;
    if (::mkdir(plat::NativePath(path).c_str(), 0755) != 0) return FailBool();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path) {
    if (!ValidName(path)) return FALSE;
    if (::rmdir(plat::NativePath(path).c_str()) != 0) return FailBool();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DeleteFileA(const char* path) {
    if (!ValidName(path)) return FALSE;
    std::string native = plat::NativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return FailBool();
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(native.c_str()) != 0) return FailBool();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetFileAttributesA(const char* path) {
    if (!ValidName(path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(plat::NativePath(path).c_str(), &st) != 0) {
        FailErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists) {
    if (!ValidName(existing) || !ValidName(target)) return FALSE;
    return CopyReplacing(plat::NativePath(existing), plat::NativePath(target), failIfExists != FALSE) ? TRUE
                                                                                                      : FALSE;
}

BOOL MoveFileA(const char* existing, const char* target) {
    if (!ValidName(existing) || !ValidName(target)) return FALSE;
    std::string from = plat::NativePath(existing);
    std::string to = plat::NativePath(target);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (errno == EXDEV) {
        // Another file system: copy, then remove the original, as Windows does for files.
        if (!CopyReplacing(from, to, true)) return FALSE;
        if (::unlink(from.c_str()) != 0) return FailBool();
        return TRUE;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without no-replace renames: check first.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (::rename(from.c_str(), to.c_str()) == 0) {
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
    }
    return FailBool();
}

// ---------------------------------------------------------------- CFileFind


BOOL CFileFind::FindFile(const char* mask) {
    Close();
    std::string_view m = (mask && *mask) ? std::string_view(mask) : std::string_view("*.*");
    size_t cut = m.find_last_of("\\/");
    std::string pattern;
    std::string folder;
    if (cut == std::string_view::npos) {
        pattern.assign(m);
    } else {
        m_root.assign(m.substr(0, cut + 1));
        pattern.assign(m.substr(cut + 1));
        folder = plat::NativePath(m.substr(0, cut + 1));
        if (cut == 0) folder = "/";
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string dirPath = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) {
        FailErrno();
        m_root.clear();
        return FALSE;
    }
    while (dirent* e = ::readdir(dir)) {
        std::string_view name(e->d_name);
        if (!plat::WildcardMatch(pattern, name)) continue;
        Entry entry;
        entry.name.assign(name);
        struct stat st;
        std::string full = dirPath + "/" + entry.name;
        if (::stat(full.c_str(), &st) == 0) {
            entry.directory = S_ISDIR(st.st_mode);
            entry.length = entry.directory ? 0 : static_cast<uint64_t>(st.st_size);
        }
        m_entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Sorted by name ignoring case, then by the exact bytes, so the order never depends on
    // the file system.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        size_t n = std::min(a.name.size(), b.name.size());
        for (size_t i = 0; i < n; ++i) {
            char x = Fold(a.name[i]), y = Fold(b.name[i]);
            if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return a.name < b.name;
    });
    if (m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        m_root.clear();
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (m_next >= m_entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++m_next;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
    m_root.clear();
    m_entries.clear();
    m_next = 0;
}

const CFileFind::Entry* CFileFind::CurrentEntry() const {
    return m_next == 0 || m_next > m_entries.size() ? nullptr : &m_entries[m_next - 1];
}

std::string CFileFind::GetFileName() const {
    const Entry* e = CurrentEntry();
    return e ? e->name : std::string();
}

std::string CFileFind::GetFilePath() const {
    const Entry* e = CurrentEntry();
    return e ? m_root + e->name : std::string();
}

std::string CFileFind::GetFileTitle() const {
    const Entry* e = CurrentEntry();
    if (!e) return {};
    size_t dot = e->name.rfind('.');
    if (dot == std::string::npos || dot == 0) return e->name;
    return e->name.substr(0, dot);
}

bool CFileFind::IsDirectory() const {
    const Entry* e = CurrentEntry();
    return e && e->directory;
}

bool CFileFind::IsDots() const {
    const Entry* e = CurrentEntry();
    return e && e->directory && (e->name == "." || e->name == "..");
}

uint64_t CFileFind::GetLength() const {
    const Entry* e = CurrentEntry();
    return e ? e->length : 0;
}
