#pragma once
// Writes the smallest Ogg Vorbis file that decodes: mono, short blocks only, one floor that
// marks every block unused, so that it decodes to silence of a known length. Enough to follow
// a file through the decoder without an encoder.
#include <cstdint>
#include <string>
#include <vector>

class VorbisBits {
public:
    // Vorbis packs values least significant bit first.
    void Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (m_bit == 0) m_bytes.push_back(0);
            if ((value >> i) & 1) m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << m_bit));
            m_bit = (m_bit + 1) & 7;
        }
    }
    void PutText(const std::string& s) {
        for (char c : s)
            Put(static_cast<uint8_t>(c), 8);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_bit = 0;
};

inline uint32_t OggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (char c : page) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(c)) << 24;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline std::string OggPage(const std::vector<std::string>& packets, uint8_t flags, uint64_t granule,
                           uint32_t sequence) {
    std::string lacing, body;
    for (const std::string& p : packets) {
        size_t left = p.size();
        while (left >= 255) {
            lacing += static_cast<char>(255);
            left -= 255;
        }
        lacing += static_cast<char>(left);
        body += p;
    }
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    for (int i = 0; i < 8; ++i)
        page += static_cast<char>((granule >> (8 * i)) & 0xFF);
    for (uint32_t v : {0x1234u, sequence, 0u})
        for (int i = 0; i < 4; ++i)
            page += static_cast<char>((v >> (8 * i)) & 0xFF);
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    const uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return page;
}

// `blocks` audio packets of 256 samples each; the decoder gives 128 samples per packet after
// the first.
inline std::string MakeSilentOgg(uint32_t rate, int blocks) {
    VorbisBits id;
    id.Put(1, 8);
    id.PutText("vorbis");
    id.Put(0, 32);    // version
    id.Put(1, 8);     // channels
    id.Put(rate, 32); // rate
    id.Put(0, 32);
    id.Put(0, 32);
    id.Put(0, 32);
    id.Put(8 | (11 << 4), 8); // block sizes 256 and 2048
    id.Put(1, 8);             // framing

    VorbisBits comment;
    comment.Put(3, 8);
    comment.PutText("vorbis");
    comment.Put(0, 32); // vendor length
    comment.Put(0, 32); // comments
    comment.Put(1, 8);  // framing

    VorbisBits setup;
    setup.Put(5, 8);
    setup.PutText("vorbis");
    setup.Put(0, 8);         // one codebook:
    setup.Put(0x564342, 24); // sync
    setup.Put(1, 16);        // dimensions
    setup.Put(2, 24);        // entries
    setup.Put(0, 1);         // not ordered
    setup.Put(0, 1);         // not sparse
    setup.Put(0, 5);         // two codewords of length 1
    setup.Put(0, 5);
    setup.Put(0, 4);  // no lookup
    setup.Put(0, 6);  // one time-domain entry
    setup.Put(0, 16); // of type 0
    setup.Put(0, 6);  // one floor
    setup.Put(1, 16); // of type 1
    setup.Put(0, 5);  // no partitions
    setup.Put(0, 2);  // multiplier 1
    setup.Put(7, 4);  // range bits
    setup.Put(0, 6);  // one residue
    setup.Put(0, 16); // of type 0
    setup.Put(0, 24); // begin
    setup.Put(0, 24); // end
    setup.Put(0, 24); // partition size 1
    setup.Put(0, 6);  // one classification
    setup.Put(0, 8);  // class book 0
    setup.Put(0, 3);  // no cascade
    setup.Put(0, 1);
    setup.Put(0, 6);  // one mapping
    setup.Put(0, 16); // of type 0
    setup.Put(0, 1);  // one submap
    setup.Put(0, 1);  // no coupling
    setup.Put(0, 2);  // reserved
    setup.Put(0, 8);  // submap: time
    setup.Put(0, 8);  // floor 0
    setup.Put(0, 8);  // residue 0
    setup.Put(0, 6);  // one mode
    setup.Put(0, 1);  // short blocks
    setup.Put(0, 16); // window type
    setup.Put(0, 16); // transform type
    setup.Put(0, 8);  // mapping 0
    setup.Put(1, 1);  // framing

    std::vector<std::string> audio(static_cast<size_t>(blocks), std::string(1, '\0'));
    const uint64_t samples = blocks > 1 ? static_cast<uint64_t>(blocks - 1) * 128 : 0;
    return OggPage({id.Bytes()}, 2, 0, 0) + OggPage({comment.Bytes(), setup.Bytes()}, 0, 0, 1) +
           OggPage(audio, 4, samples, 2);
}
