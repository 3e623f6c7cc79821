#pragma once
// Lists the files whose names match a wildcard mask, sorted by name (byte order), and hands
// them out one by one: the members of the current archive container, or, when no container
// is open or none of its members matches, the files of the plain folder named by the mask.
//
// Use: if (FindFiles(mask)) do { more = FindNext(); name = GetFilePath(); ... } while (more);
#include <cstdint>
#include <string>
#include <vector>

class CFileFinder {
public:
    CFileFinder();
    virtual ~CFileFinder() = default;

    // Searches afresh; true when at least one name matched. "/" in the mask stands for "\".
    bool FindFiles(const char* mask);
    // Moves to the next name; false on the call that reaches the last one (as a folder
    // search does), so the last name is still handed out after it.
    bool FindNext();
    // The name reached by FindNext, as the archive or the mask gives it ("" before the first
    // FindNext and after the last name).
    std::string GetFilePath() const;
    // The name without its folder part and extension.
    std::string GetFileTitle() const;
    void Reset();

    std::vector<std::string> names; // sorted ascending; equal names in order of arrival
    std::string mask;               // of the last search
    int32_t position;               // 0 after a search; names[position - 1] was handed out last

private:
    void Insert(std::string name);
    void SearchArchive(uint32_t container, const std::string& archiveMask);
    void SearchFolder(const std::string& folderMask);
};
