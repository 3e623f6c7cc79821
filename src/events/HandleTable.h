#pragma once
// Heap blocks that saved records refer to by a 32-bit handle instead of a pointer, so the
// records keep their size and save bytes on every machine. Handle 0 is "none"; a handle is
// the block's index + 1. Allocation failures come back as handle 0, never as an exception.
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

template <class T> class HandleTable {
public:
    using Block = std::vector<T>;

    // A new block holding a copy of `count` elements of `src` (zeros when src is null).
    uint32_t Add(const T* src, size_t count) {
        try {
            Block block(count);
            if (src)
                for (size_t i = 0; i < count; ++i)
                    block[i] = src[i];
            return Insert(std::move(block));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    uint32_t Add(Block&& block) {
        try {
            return Insert(std::move(block));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    Block* Get(uint32_t handle) {
        if (handle == 0 || handle > m_blocks.size() || !m_used[handle - 1]) return nullptr;
        return &m_blocks[handle - 1];
    }
    const Block* Get(uint32_t handle) const {
        if (handle == 0 || handle > m_blocks.size() || !m_used[handle - 1]) return nullptr;
        return &m_blocks[handle - 1];
    }

    void Release(uint32_t handle) {
        if (!Get(handle)) return;
        m_blocks[handle - 1] = Block{};
        m_used[handle - 1] = false;
        // The free list was reserved when the block came in, so this cannot fail.
        m_free.push_back(handle);
    }

    void Clear() {
        m_blocks.clear();
        m_used.clear();
        m_free.clear();
    }
    size_t Count() const {
        size_t n = 0;
        for (bool u : m_used)
            n += u;
        return n;
    }
    void Swap(HandleTable& other) noexcept {
        m_blocks.swap(other.m_blocks);
        m_used.swap(other.m_used);
        m_free.swap(other.m_free);
    }

private:
    uint32_t Insert(Block&& block) {
        if (!m_free.empty()) {
            uint32_t h = m_free.back();
            m_free.pop_back();
            m_blocks[h - 1] = std::move(block);
            m_used[h - 1] = true;
            return h;
        }
        if (m_blocks.size() >= 0xFFFFFFFEu) return 0;
        m_free.reserve(m_blocks.size() + 1);
        m_used.reserve(m_blocks.size() + 1);
        m_blocks.push_back(std::move(block));
        m_used.push_back(true);
        return static_cast<uint32_t>(m_blocks.size());
    }

    std::vector<Block> m_blocks;
    std::vector<bool> m_used;
    std::vector<uint32_t> m_free;
};
