// The paged command queue of the transport.
#include <algorithm>
#include <new>

#include "commands/CommandBlock.h"

namespace {
constexpr uint32_t kBaseTableSize = 8;
// Capacity runs 8, 24, 40 and so on up to 248; the next step, 264, exceeds the limit and Grow
// refuses it.
constexpr uint32_t kTableGrowth = 16;
// Links are single bytes, so the ring can name at most 256 pages.
constexpr uint32_t kMaxTableSize = 256;

GameCommand* NewPage() {
    return new (std::nothrow) GameCommand[CommandQueue::PAGE_COMMANDS];
}
} // namespace

int CommandQueue::Init() {
    Clear();
    // The tables start zeroed, since a null page marks a free slot and Clear deletes every entry
    // up to m_capacity.
    m_pages = new (std::nothrow) GameCommand*[kBaseTableSize]();
    m_links = new (std::nothrow) uint8_t[kBaseTableSize]();
    if (!m_pages || !m_links) {
        Clear();
        return 0;
    }
    // Set before the pages are made, so that Clear can free those already allocated if a later one
    // fails.
    m_capacity = kBaseTableSize;
    for (uint32_t i = 0; i < 3; ++i) {
        m_pages[i] = NewPage();
        if (!m_pages[i]) {
            Clear();
            return 0;
        }
    }
    m_links[0] = 1;
    m_links[1] = 2;
    m_links[2] = 0;
    return 1;
}

void CommandQueue::Clear() {
    if (m_pages) {
        for (uint32_t i = 0; i < m_capacity; ++i)
            delete[] m_pages[i];
    }
    delete[] m_pages;
    delete[] m_links;
    m_pages = nullptr;
    m_links = nullptr;
    m_capacity = 0;
    m_readPage = m_readPos = m_writePage = m_writePos = 0;
}

bool CommandQueue::Grow() {
    const uint32_t newCapacity = m_capacity + kTableGrowth;
    if (newCapacity > kMaxTableSize) return false;
    // Both new tables exist before the old ones go, so a failure leaves the queue as it was. Slot
    // numbers stay the same, which keeps the copied links valid.
    GameCommand** pages = new (std::nothrow) GameCommand*[newCapacity]();
    uint8_t* links = new (std::nothrow) uint8_t[newCapacity]();
    if (!pages || !links) {
        delete[] pages;
        delete[] links;
        return false;
    }
    std::copy(m_pages, m_pages + m_capacity, pages);
    std::copy(m_links, m_links + m_capacity, links);
    delete[] m_pages;
    delete[] m_links;
    m_pages = pages;
    m_links = links;
    m_capacity = newCapacity;
    return true;
}

bool CommandQueue::Push(CommandBlock& block) {
    const uint32_t n = std::min<uint32_t>(block.count, BLOCK_COMMANDS);
    if (n == 0) return true;
    if (!m_pages && !Init()) return false;
    uint32_t taken = 0;
    bool ok = true;
    while (taken < n) {
        // This is 0 when an earlier failed allocation left the writer at the end of its page; the
        // loop then goes straight on to finding the next page.
        const uint32_t fit = std::min(n - taken, PAGE_COMMANDS - m_writePos);
        std::copy(block.commands + taken, block.commands + taken + fit, m_pages[m_writePage] + m_writePos);
        m_writePos += fit;
        taken += fit;
        if (m_writePos < PAGE_COMMANDS) break;

        uint32_t nextPage = m_links[m_writePage];
        if (nextPage == m_readPage) {
            // The ring is full: splice a new page in behind the writer.
            uint32_t slot = 3;
            while (slot < m_capacity && m_pages[slot])
                ++slot;
            if (slot == m_capacity && !Grow()) {
                ok = false;
                break;
            }
            m_pages[slot] = NewPage();
            if (!m_pages[slot]) {
                ok = false;
                break;
            }
            // With the writer on page 2 and the reader on 0, new page 3 gets link 0 and page 2
            // then links to 3. The old link must be copied before it is overwritten.
            m_links[slot] = m_links[m_writePage];
            m_links[m_writePage] = static_cast<uint8_t>(slot);
            nextPage = slot;
        } else if (nextPage > 2 && m_links[nextPage] != m_readPage) {
            // An extra page the backlog no longer needs goes back.
            m_links[m_writePage] = m_links[nextPage];
            // Pages after the writer and before the reader hold nothing unread. This one goes only
            // if another still lies before the reader, and pages 0 to 2 are kept.
            delete[] m_pages[nextPage];
            m_pages[nextPage] = nullptr;
            nextPage = m_links[m_writePage];
        }
        m_writePage = nextPage;
        m_writePos = 0;
    }
    // Whatever could not be stored stays in the block, in order, for the caller to retry.
    const uint32_t left = n - taken;
    for (uint32_t i = 0; i < left; ++i)
        block.commands[i] = block.commands[taken + i];
    block.count = static_cast<uint16_t>(left);
    return ok && left == 0;
}

// Adds to whatever the block already holds. With the reader at 240 on a full page, an empty block
// takes 16 commands there and up to 36 from the next page.
void CommandQueue::Pop(CommandBlock& block) {
    if (!m_pages) return;
    while (block.count < BLOCK_COMMANDS) {
        // Taken before the read position moves. On an earlier page everything up to its end is
        // ready; on the writer's page just what lies before m_writePos.
        const bool onWritePage = m_readPage == m_writePage;
        uint32_t available =
            onWritePage ? (m_writePos > m_readPos ? m_writePos - m_readPos : 0) : PAGE_COMMANDS - m_readPos;
        const uint32_t take = std::min<uint32_t>(available, BLOCK_COMMANDS - block.count);
        std::copy(m_pages[m_readPage] + m_readPos, m_pages[m_readPage] + m_readPos + take,
                  block.commands + block.count);
        block.count = static_cast<uint16_t>(block.count + take);
        m_readPos += take;
        // Never pass the writer: after a failed page allocation it may rest at the end of a page.
        if (m_readPos < PAGE_COMMANDS || onWritePage) break;
        m_readPage = m_links[m_readPage];
        m_readPos = 0;
    }
}

bool CommandQueue::IsEmpty() const {
    // Positions belong to their own page, so comparing them means something only when reader and
    // writer share one.
    return !m_pages || (m_readPage == m_writePage && m_readPos >= m_writePos);
}

uint32_t CommandQueue::PageCount() const {
    uint32_t n = 0;
    for (uint32_t i = 0; m_pages && i < m_capacity; ++i)
        n += m_pages[i] != nullptr;
    return n;
}
