#pragma once
// Little-endian reading and writing of saved and sent records, field by field.
// A reader never reads past its end: a short or corrupt input makes it fail, stay
// failed, and hand out zeros, so a loader checks Ok() once at the end of a block.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

template <class T>
concept StreamValue = std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, float>;

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    template <StreamValue T>
    bool Get(T& value) {
        uint8_t raw[sizeof(T)];
        if (!GetBytes(raw, sizeof(T))) {
            value = T{};
            return false;
        }
        value = Decode<T>(raw);
        return true;
    }

    // Reads a value and returns it; zero once the reader has failed.
    template <StreamValue T>
    T Read() {
        T value{};
        Get(value);
        return value;
    }

    bool GetBytes(void* dst, size_t n) {
        if (!Has(n)) {
            if (n) std::memset(dst, 0, n);
            return false;
        }
        if (n) std::memcpy(dst, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

    bool Skip(size_t n) {
        if (!Has(n)) return false;
        m_pos += n;
        return true;
    }

    // Marks the input as corrupt, for checks the caller makes on values it read.
    void Fail() { m_failed = true; }
    bool Ok() const { return !m_failed; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    const uint8_t* Current() const { return m_data + m_pos; }

private:
    bool Has(size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }

    template <class T>
    static T Decode(const uint8_t* raw) {
        if constexpr (std::is_same_v<T, float>) {
            uint32_t bits = Decode<uint32_t>(raw);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(Decode<std::underlying_type_t<T>>(raw));
        } else if constexpr (std::is_same_v<T, bool>) {
            return raw[0] != 0;
        } else {
            using U = std::make_unsigned_t<T>;
            U v = 0;
            for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(raw[i]) << (8 * i)));
            return static_cast<T>(v);
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

class ByteWriter {
public:
    ByteWriter() = default;
    ByteWriter(const ByteWriter& other) : m_data(other.Data()) {}
    ByteWriter& operator=(const ByteWriter& other) {
        if (this != &other) {
            m_data = other.Data();
            m_fill = 0;
        }
        return *this;
    }
    ByteWriter(ByteWriter&& other) noexcept : m_data(std::move(other.Data())) {}
    ByteWriter& operator=(ByteWriter&& other) noexcept {
        if (this != &other) {
            m_data = std::move(other.Data());
            m_fill = 0;
        }
        return *this;
    }

    // A save writes millions of small fields: each goes into a small block of the writer's own,
    // which joins the image in one copy when full, so a field costs one check and one store.
    template <StreamValue T>
    void Put(T value) {
        if (kStage - m_fill < sizeof(T)) Flush();
        Encode(value, m_stage + m_fill);
        m_fill += sizeof(T);
    }

    // The values in order, as Put writes each; on a little-endian machine their bytes are that
    // already, so a whole array goes in at once.
    template <StreamValue T>
    void PutArray(const T* values, size_t n) {
        if constexpr (std::endian::native == std::endian::little && !std::is_same_v<T, bool> &&
                      (std::is_integral_v<T> || std::is_same_v<T, float>)) {
            PutBytes(values, n * sizeof(T));
        } else {
            for (size_t i = 0; i < n; ++i)
                Put(values[i]);
        }
    }

    void PutBytes(const void* src, size_t n) {
        if (n <= kStage - m_fill) {
            if (n) std::memcpy(m_stage + m_fill, src, n);
            m_fill += n;
            return;
        }
        Flush();
        const uint8_t* p = static_cast<const uint8_t*>(src);
        m_data.insert(m_data.end(), p, p + n);
    }

    void PutZeros(size_t n) {
        Flush();
        m_data.insert(m_data.end(), n, 0);
    }

    // Overwrites a value written earlier, for sizes known only after the block.
    template <StreamValue T>
    void PutAt(size_t offset, T value) {
        Flush();
        uint8_t raw[sizeof(T)];
        Encode(value, raw);
        if (offset <= m_data.size() && sizeof(T) <= m_data.size() - offset)
            std::memcpy(m_data.data() + offset, raw, sizeof(T));
    }

    size_t Size() const { return m_data.size() + m_fill; }
    // The bytes written so far; the caller may change the vector (reserve, take it away).
    const std::vector<uint8_t>& Data() const {
        Flush();
        return m_data;
    }
    std::vector<uint8_t>& Data() {
        Flush();
        return m_data;
    }

private:
    static constexpr size_t kStage = 2048;
    static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);

    void Flush() const {
        if (m_fill == 0) return;
        m_data.insert(m_data.end(), m_stage, m_stage + m_fill);
        m_fill = 0;
    }

    template <class T>
    static void Encode(T value, uint8_t* raw) {
        if constexpr (std::is_same_v<T, float>) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            Encode(bits, raw);
        } else if constexpr (std::is_enum_v<T>) {
            Encode(static_cast<std::underlying_type_t<T>>(value), raw);
        } else if constexpr (std::is_same_v<T, bool>) {
            raw[0] = value ? 1 : 0;
        } else {
            using U = std::make_unsigned_t<T>;
            U v = static_cast<U>(value);
            for (size_t i = 0; i < sizeof(T); ++i) raw[i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

    // What is written lies in the vector and then the block; Data() and Size() see both.
    mutable std::vector<uint8_t> m_data;
    mutable size_t m_fill = 0;
    mutable uint8_t m_stage[kStage];
};
