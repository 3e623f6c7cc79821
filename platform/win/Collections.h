#pragma once
// The class library's doubly linked lists of pointers and of strings. A POSITION is an
// opaque handle to one node: it stays valid while other nodes are added or removed, and
// null marks the end. Reading an empty list or a null position gives an empty value
// (null, "") rather than faulting.
#include "CString.h"

struct PositionTag;
using POSITION = PositionTag*;

namespace plat {

template <class T> class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    NodeList(NodeList&& other) noexcept;
    NodeList& operator=(NodeList&& other) noexcept;
    ~NodeList();

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    T& GetHead();
    const T& GetHead() const;
    T& GetTail();
    const T& GetTail() const;
    T RemoveHead();
    T RemoveTail();
    POSITION AddHead(const T& value);
    POSITION AddTail(const T& value);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at pos; pos moves to the following (preceding) node, null past the end.
    T& GetNext(POSITION& pos);
    const T& GetNext(POSITION& pos) const;
    T& GetPrev(POSITION& pos);
    const T& GetPrev(POSITION& pos) const;
    T& GetAt(POSITION pos);
    const T& GetAt(POSITION pos) const;
    void SetAt(POSITION pos, const T& value);
    // pos must belong to this list; null is ignored.
    void RemoveAt(POSITION pos);
    // A null pos inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, const T& value);
    POSITION InsertAfter(POSITION pos, const T& value);

    // The first node after startAfter (or from the head) holding an equal value, else null.
    POSITION Find(const T& value, POSITION startAfter = nullptr) const;
    // The node at a zero-based index, null when out of range.
    POSITION FindIndex(int index) const;

private:
    struct Node {
        Node* prev;
        Node* next;
        T value;
    };
    static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }
    static POSITION ToPos(Node* node) { return reinterpret_cast<POSITION>(node); }
    T& Spare() const;
    void Unlink(Node* node);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    // Handed out by reference for reads of nothing; reset before each such use.
    mutable T m_spare{};
};

extern template class NodeList<void*>;
extern template class NodeList<CString>;

} // namespace plat

class CPtrList : public plat::NodeList<void*> {};

class CStringList : public plat::NodeList<CString> {};
