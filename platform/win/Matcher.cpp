#include "Matcher.h"

#include <utility>

namespace matcher {
namespace {
// More than a lobby ever sends between two frames; older texts give way.
constexpr size_t kKept = 64;
std::vector<std::string> g_texts;
} // namespace

void SendText(const std::string& text) {
    if (g_texts.size() >= kKept) g_texts.erase(g_texts.begin());
    g_texts.push_back(text);
}

std::vector<std::string> TakeTexts() {
    return std::exchange(g_texts, {});
}

void Clear() {
    g_texts.clear();
}

} // namespace matcher
