#pragma once
// A fresh working folder for one test: created and entered on construction, left and
// removed on destruction.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/korvadine-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "";
        m_previous = std::filesystem::current_path();
        if (!m_path.empty()) std::filesystem::current_path(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }

    // Writes a file relative to the folder, creating its parent folders.
    static void Write(const std::string& relative, const std::string& content) {
        std::filesystem::path p(relative);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

private:
    std::string m_path;
    std::filesystem::path m_previous;
};
