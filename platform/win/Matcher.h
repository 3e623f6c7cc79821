#pragma once
// The window of the platform's lobby service, to which a program started by a matchmaking
// program reports its game in short texts. Linux has no such service: this layer stands in for
// its window inside the program, keeping every text delivered to it, in order, until the
// program's own lobby takes them to show. Game thread only.
#include <string>
#include <vector>

namespace matcher {

// Delivers one text to the window, as the service's copy-data message would.
void SendText(const std::string& text);
// The texts delivered since the last call, oldest first.
std::vector<std::string> TakeTexts();
// Drops the texts not yet taken.
void Clear();

} // namespace matcher
