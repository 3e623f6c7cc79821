/*
 * Works in one pass over the lines, followed by patching. Each instruction is emitted into m_code
 * with its start noted in m_offsets; what is not known yet, a label's number or a text's place,
 * goes in as zero bytes and is remembered in m_fixups or m_texts. After the last line the labels
 * are filled in, the head is laid before the code and the texts behind it, and the text references
 * are patched. Jumps hold instruction numbers, while the offset table and text references hold
 * byte positions from the start of the result. The first error ends the work.
 */
#include "MissionAssembler.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// r register byte, b literal byte, i 32-bit immediate, t jump target, s one text, S the rest of
// the operands as texts laid one after another.
struct Mnemonic {
    const char* name;
    uint8_t opcode;
    const char* operands;
};

const Mnemonic kMnemonics[] = {
    {"waituntil", 0, "r"},
    {"cash", 1, "rr"},
    {"days", 2, "r"},
    {"ships", 3, "rrr"},
    {"now", 5, "r"},
    {"later", 6, "rr"},
    {"home", 7, "rr"},
    {"player", 8, "r"},
    {"set", 10, "ri"},
    {"add", 11, "rrr"},
    {"sub", 12, "rrr"},
    {"mul", 13, "rrr"},
    {"div", 14, "rrr"},
    {"rank", 20, "rr"},
    {"career", 21, "rr"},
    {"iflt", 23, "rrtt"},
    {"ifle", 24, "rrtt"},
    {"ifeq", 25, "rrtt"},
    {"ifne", 26, "rrtt"},
    {"ifge", 27, "rrtt"},
    {"ifgt", 28, "rrtt"},
    {"jump", 29, "t"},
    {"shiptown", 30, "rr"},
    {"value", 45, "rr"},
    {"population", 52, "rr"},
    {"video", 55, "ss"},
    {"haskontor", 56, "rrr"},
    {"humans", 57, "r"},
    {"cargo", 62, "rrr"},
    {"towns", 67, "r"},
    {"kontorstock", 71, "rrrr"},
    {"getreg", 88, "rr"},
    {"putreg", 89, "rr"},
    {"addrep", 77, "rrr"},
    {"distance", 83, "rrr"},
    {"townstock", 98, "rrr"},
    {"townbattle", 92, "rrrr"},
    {"note", 245, "rs"},
    {"letter", 247, "brrrrbbS"},
    {"mapletter", 246, "rrrrr"},
    {"addcash", 248, "rr"},
    {"result", 239, "r"},
    {"firstship", 114, "rr"},
    {"load", 244, "rrr"},
    {"revenue", 75, "rrrr"},
    {"end", 252, ""},
    {"waitfor", 253, "rt"},
    {"restart", 254, "r"},
    {"stop", 255, ""},
};

// A jump operand waiting for its label. The line is kept so that an unknown label, found only
// after the whole source is read, is still reported where it was used.
struct Fixup {
    size_t at;
    std::string label;
    int32_t line;
};
struct TextFixup {
    size_t at;
    std::string text;
};

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Base 0 lets the prefix choose: "0x10" is 16 and "010" is 8. The whole string must be used up. An
// overflowing number is clamped to the 64-bit limits, which the callers' range checks then refuse.
bool ParseNumber(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

// Splits the operands at commas outside texts; false on an unclosed text.
bool SplitOperands(const std::string& s, std::vector<std::string>& out) {
    std::string cur;
    bool inText = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (inText) {
            cur += c;
            if (c == '\\' && i + 1 < s.size()) {
                // Takes the escaped character along, so that \" does not close the text. The
                // escape itself stays undecoded here; Text resolves it later.
                cur += s[++i];
            } else if (c == '"') {
                inText = false;
            }
        } else if (c == '"') {
            inText = true;
            cur += c;
        } else if (c == ',') {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (inText) return false;
    // Nothing at all gives no operands, as "end" needs, but after a comma even an empty piece
    // counts: "r1," yields two operands, the second empty.
    if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
    return true;
}

// The line without its comment (a ";" outside texts).
std::string StripComment(const std::string& line) {
    bool inText = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (inText && line[i] == '\\') {
            // Skips the escaped character, so that \" does not end the text and expose a later
            // ';'.
            ++i;
        } else if (line[i] == '"') {
            inText = !inText;
        } else if (!inText && line[i] == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

class Assembler {
public:
    // Good for one call per object, since the members are never reset.
    MissionAssembly Run(const std::string& source) {
        std::istringstream in(source);
        std::string raw;
        while (std::getline(in, raw)) {
            ++m_line;
            if (!Line(Trim(StripComment(raw)))) return Fail();
        }
        // The comma operator records the message first, because Fail builds its result from
        // m_error.
        if (m_offsets.empty()) return Error("the mission has no instruction"), Fail();
        if (m_registers == 0) return Error("no \"registers\" line"), Fail();
        for (const Fixup& f : m_fixups) {
            auto it = m_labels.find(f.label);
            if (it == m_labels.end()) {
                m_line = f.line;
                Error("unknown label '" + f.label + "'");
                return Fail();
            }
            // Low byte first: instruction number 300 (0x012C) is stored as 2C 01.
            m_code[f.at] = static_cast<uint8_t>(it->second & 0xFF);
            m_code[f.at + 1] = static_cast<uint8_t>(it->second >> 8);
        }
        // Head, offset table, instructions, then the texts.
        const size_t head = 4 + 4 * m_offsets.size();
        MissionAssembly result;
        std::vector<uint8_t>& out = result.bytes;
        Put16(out, 1);
        Put16(out, m_registers);
        for (size_t o : m_offsets)
            Put32(out, static_cast<uint32_t>(head + o));
        out.insert(out.end(), m_code.begin(), m_code.end());
        for (const TextFixup& t : m_texts) {
            // Taken before the text is appended, so it is the text's own start. TextFixup
            // positions count from the start of m_code, hence the added head.
            const uint32_t at = static_cast<uint32_t>(out.size());
            out.insert(out.end(), t.text.begin(), t.text.end());
            const size_t p = head + t.at;
            out[p] = static_cast<uint8_t>(at);
            out[p + 1] = static_cast<uint8_t>(at >> 8);
            out[p + 2] = static_cast<uint8_t>(at >> 16);
            out[p + 3] = static_cast<uint8_t>(at >> 24);
        }
        result.ok = true;
        return result;
    }

private:
    static void Put16(std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    static void Put32(std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
    bool Error(const std::string& what) {
        // The first message wins. A bad register inside a text is reported by Register with its
        // name, and the more general message Text adds afterwards is ignored.
        if (m_error.empty()) m_error = what;
        return false;
    }
    MissionAssembly Fail() {
        MissionAssembly r;
        r.line = m_line;
        r.error = "line " + std::to_string(m_line) + ": " + m_error;
        return r;
    }

    bool Line(std::string line) {
        if (line.empty()) return true;
        // Labels, possibly followed by an instruction.
        const size_t colon = line.find(':');
        // A colon inside a text is no label: the line counts as labelled only if no quote stands
        // before the colon. Without a quote, find returns npos, which is larger than any position.
        if (colon != std::string::npos && line.find('"') > colon) {
            const std::string label = Trim(line.substr(0, colon));
            if (!IsName(label)) return Error("bad label '" + label + "'");
            if (m_labels.count(label)) return Error("label '" + label + "' defined twice");
            if (m_offsets.size() > 0xFFFF) return Error("too many instructions");
            // The label names the next instruction to be emitted, so labels on successive lines
            // can share one number. The check above keeps that number within the two bytes of a
            // jump.
            m_labels[label] = static_cast<uint32_t>(m_offsets.size());
            line = Trim(line.substr(colon + 1));
            if (line.empty()) return true;
        }
        size_t space = 0;
        while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space])))
            ++space;
        std::string name = line.substr(0, space);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<std::string> ops;
        if (!SplitOperands(line.substr(space), ops)) return Error("text without its closing quote");
        if (name == "registers") {
            int64_t n = 0;
            if (!m_offsets.empty()) return Error("\"registers\" after the first instruction");
            // 256 is the most a one-byte register number, 0 to 255, can address.
            if (ops.size() != 1 || !ParseNumber(ops[0], n) || n < 1 || n > 256)
                return Error("bad register count");
            m_registers = static_cast<uint32_t>(n);
            return true;
        }
        const Mnemonic* m = nullptr;
        for (const Mnemonic& k : kMnemonics)
            if (name == k.name) m = &k;
        if (!m) return Error("unknown mnemonic '" + name + "'");
        if (m_registers == 0) return Error("\"registers\" must come first");
        const std::string kinds = m->operands;
        const bool rest = !kinds.empty() && kinds.back() == 'S';
        const size_t fixed = rest ? kinds.size() - 1 : kinds.size();
        // For a letter only the minimum is checked here; the exact number of texts depends on an
        // operand that is not encoded yet.
        if (rest ? ops.size() < fixed + 1 : ops.size() != fixed)
            return Error("'" + name + "' takes " + std::to_string(fixed) +
                         (rest ? " operands and texts" : " operands"));
        // Noted before the opcode is pushed, so m_offsets.back() is the start of this instruction
        // for the letter check below.
        m_offsets.push_back(m_code.size());
        m_code.push_back(m->opcode);
        std::string letterText;
        for (size_t i = 0; i < ops.size(); ++i) {
            const char kind = i < fixed ? kinds[i] : 'S';
            const std::string& op = ops[i];
            int64_t n = 0;
            switch (kind) {
            case 'r':
                if (!Register(op, n)) return false;
                m_code.push_back(static_cast<uint8_t>(n));
                break;
            case 'b':
                if (!ParseNumber(op, n) || n < 0 || n > 255) return Error("bad byte '" + op + "'");
                m_code.push_back(static_cast<uint8_t>(n));
                break;
            case 'i':
                // Accepts signed and unsigned spellings of 32 bits: -1 and 4294967295 both become
                // FF FF FF FF.
                if (!ParseNumber(op, n) || n < INT32_MIN || n > UINT32_MAX)
                    return Error("bad number '" + op + "'");
                Put32(m_code, static_cast<uint32_t>(n));
                break;
            case 't':
                if (!IsName(op)) return Error("bad label '" + op + "'");
                // The position is taken before the two placeholder bytes go in, so it points at
                // the first of them.
                m_fixups.push_back(Fixup{m_code.size(), op, m_line});
                Put16(m_code, 0);
                break;
            case 's': {
                std::string text;
                if (!Text(op, text)) return false;
                m_texts.push_back(TextFixup{m_code.size(), text});
                Put32(m_code, 0);
                break;
            }
            case 'S': {
                std::string text;
                if (!Text(op, text)) return false;
                letterText += text;
                break;
            }
            default:
                return Error("internal operand kind");
            }
        }
        if (rest) {
            // A letter: title, body and one text for every answer.
            const uint8_t answers = m_code[m_offsets.back() + 6];
            if (ops.size() - fixed != 2u + answers)
                return Error("a letter needs a title, a body and " + std::to_string(answers) +
                             " answer texts");
            m_texts.push_back(TextFixup{m_code.size(), letterText});
            Put32(m_code, 0);
        }
        return true;
    }

    bool Register(const std::string& op, int64_t& n) {
        if (op.size() < 2 || (op[0] != 'r' && op[0] != 'R') || !ParseNumber(op.substr(1), n) || n < 0 ||
            n >= static_cast<int64_t>(m_registers))
            return Error("bad register '" + op + "'");
        return true;
    }

    // A quoted text with its escapes, ending in its NUL.
    bool Text(const std::string& op, std::string& out) {
        if (op.size() < 2 || op.front() != '"' || op.back() != '"') return Error("bad text " + op);
        for (size_t i = 1; i + 1 < op.size(); ++i) {
            char c = op[i];
            if (c == '\\') {
                // Steps over the escaped character too, so a doubled backslash gives one and does
                // not start another escape.
                const char n = op[++i];
                if (n == 'n')
                    out += '\n';
                else if (n == '"')
                    out += '"';
                else if (n == '\\')
                    out += '\\';
                else
                    return Error(std::string("bad escape \\") + n + " in a text");
            } else if (c == '{') {
                const size_t close = op.find('}', i);
                int64_t reg = 0;
                if (close == std::string::npos || !Register(op.substr(i + 1, close - i - 1), reg))
                    return Error("bad register in a text");
                // Register 0 would end the text early.
                if (reg == 0) return Error("register r0 cannot stand in a text");
                // "{r5}" becomes the single byte 5, not the digit.
                out += static_cast<char>(reg);
                i = close;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return Error("control character in a text");
            } else {
                out += c;
            }
        }
        // The NUL is part of the stored text, so a letter's texts stay separate when joined behind
        // one reference.
        out += '\0';
        return true;
    }

    int32_t m_line = 0;
    uint32_t m_registers = 0;
    std::string m_error;
    // Starts of the instructions within m_code; the size of the head is added only when the table
    // is written.
    std::vector<size_t> m_offsets;
    std::vector<uint8_t> m_code;
    std::map<std::string, uint32_t> m_labels;
    std::vector<Fixup> m_fixups;
    std::vector<TextFixup> m_texts;
};

} // namespace

MissionAssembly AssembleMission(const std::string& source) {
    return Assembler().Run(source);
}
