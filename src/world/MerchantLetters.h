#pragma once
// Small builders of the letters the merchant code posts: a type, a subject and payload bytes.
#include <cstdint>
#include <initializer_list>

#include "events/MessageQueue.h"

inline PlayerMessage MakeMerchantLetter(uint8_t type, uint8_t subject, std::initializer_list<uint8_t> bytes) {
    PlayerMessage letter;
    letter.type = type;
    letter.subject = subject;
    uint32_t i = 0;
    for (uint8_t b : bytes)
        if (i < sizeof(letter.payload)) letter.payload[i++] = b;
    return letter;
}

// Up to four 16-bit values, little-endian, in the payload: the news whose readers take words.
inline PlayerMessage MakeWordLetter(uint8_t type, uint8_t subject, std::initializer_list<uint16_t> words) {
    PlayerMessage letter = MakeMerchantLetter(type, subject, {});
    size_t offset = 8;
    for (uint16_t w : words)
        if (offset + 2 <= 16) {
            letter.SetU16(offset, w);
            offset += 2;
        }
    return letter;
}

// Two 32-bit values, little-endian, in the payload.
inline PlayerMessage MakeMerchantLetter2(uint8_t type, uint8_t subject, int32_t a, int32_t b) {
    PlayerMessage letter;
    letter.type = type;
    letter.subject = subject;
    for (int i = 0; i < 4; ++i) {
        letter.payload[i] = static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * i));
        letter.payload[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(b) >> (8 * i));
    }
    return letter;
}
