#pragma once
// What the letter composer, the later letters' texts and the chronicle share: where the same
// sentence is told in two letters, or in a letter and in the news, one writer tells it.
#include "sidemenus/LetterComposer.h"
#include "sidemenus/LetterWords.h"

// The text of a letter of type 60 and up after its header; false for a type without a text
// of its own (LetterTexts.cpp).
bool ComposeLaterLetter(const PlayerMessage& l, const LetterContext& c, letters::Text& t,
                        ComposedLetter& out);

namespace letters {

// A text letter's own words as they were posted, up to their first zero.
void AppendStoredText(const LetterContext& c, Text& t);

// A merchant's fight with a pirate (42): won, plundered, or ships lost.
void PirateFightNews(const Payload& p, Text& t);

// The statue dedicated to a town's mayor (123).
void StatueNews(const Payload& p, Text& t);

// A pirate captain's letter of the player's share of a ship taken (48) or a town plundered (106):
// its greeting, and the share with the captain's signature that end it.
void PirateGreeting(Text& t);
void PirateShareSigned(Text& t, int32_t share, uint32_t captainFirst, uint32_t captainFamily, uint32_t ship);

} // namespace letters
