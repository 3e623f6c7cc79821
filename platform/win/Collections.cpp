/*
 * Implements a doubly linked list that owns its nodes and hands them out as POSITION values, null
 * meaning no node. Adding at either end goes through the two insert methods, and single removals
 * go through Unlink, which keep m_head, m_tail and m_count in step. Accessors that must return a
 * reference fall back on the shared m_spare when there is no element. A POSITION stays usable
 * until its own node is removed, as other insertions and removals do not move nodes.
 */
#include "Collections.h"

#include <utility>

namespace plat {

// Takes over the nodes without copying, so positions into the other list now belong to this one.
// The source is left empty and its destructor frees nothing.
template <class T>
NodeList<T>::NodeList(NodeList&& other) noexcept
    : m_head(std::exchange(other.m_head, nullptr)), m_tail(std::exchange(other.m_tail, nullptr)),
      m_count(std::exchange(other.m_count, 0)) {}

template <class T> NodeList<T>& NodeList<T>::operator=(NodeList&& other) noexcept {
    // Without this test a self-assignment would delete the nodes it is about to take.
    if (this != &other) {
        RemoveAll();
        m_head = std::exchange(other.m_head, nullptr);
        m_tail = std::exchange(other.m_tail, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

template <class T> NodeList<T>::~NodeList() {
    RemoveAll();
}

template <class T> T& NodeList<T>::Spare() const {
    // Resets the spare each time, so a value written through an earlier fallback reference is not
    // read back later. All such references share this one object, and even const accessors change
    // it.
    m_spare = T{};
    return m_spare;
}

template <class T> T& NodeList<T>::GetHead() {
    return m_head ? m_head->value : Spare();
}

template <class T> const T& NodeList<T>::GetHead() const {
    return m_head ? m_head->value : Spare();
}

template <class T> T& NodeList<T>::GetTail() {
    return m_tail ? m_tail->value : Spare();
}

template <class T> const T& NodeList<T>::GetTail() const {
    return m_tail ? m_tail->value : Spare();
}

// Takes the node out of the chain without deleting it. At an end of the list m_head or m_tail
// moves instead of a neighbour's link; for a sole node both become null.
template <class T> void NodeList<T>::Unlink(Node* node) {
    (node->prev ? node->prev->next : m_head) = node->next;
    (node->next ? node->next->prev : m_tail) = node->prev;
    --m_count;
}

template <class T> T NodeList<T>::RemoveHead() {
    if (!m_head) return T{};
    Node* node = m_head;
    Unlink(node);
    // The value has to be moved out before the node that holds it is deleted.
    T value = std::move(node->value);
    delete node;
    return value;
}

template <class T> T NodeList<T>::RemoveTail() {
    if (!m_tail) return T{};
    Node* node = m_tail;
    Unlink(node);
    T value = std::move(node->value);
    delete node;
    return value;
}

template <class T> POSITION NodeList<T>::AddHead(const T& value) {
    // On an empty list the position is null and InsertBefore finds no head either, so the new node
    // becomes both head and tail.
    return InsertBefore(ToPos(m_head), value);
}

template <class T> POSITION NodeList<T>::AddTail(const T& value) {
    return InsertAfter(ToPos(m_tail), value);
}

template <class T> void NodeList<T>::RemoveAll() {
    for (Node* node = m_head; node;) {
        // The link is read before the delete, since the node is gone afterwards.
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

template <class T> POSITION NodeList<T>::GetHeadPosition() const {
    return ToPos(m_head);
}

template <class T> POSITION NodeList<T>::GetTailPosition() const {
    return ToPos(m_tail);
}

template <class T> T& NodeList<T>::GetNext(POSITION& pos) {
    Node* node = ToNode(pos);
    if (!node) return Spare();
    // pos moves on before the value is returned and becomes null after the last node, which ends a
    // caller's loop. The returned element may then be removed through a saved copy of its position
    // without disturbing the walk.
    pos = ToPos(node->next);
    return node->value;
}

template <class T> const T& NodeList<T>::GetNext(POSITION& pos) const {
    return const_cast<NodeList*>(this)->GetNext(pos);
}

template <class T> T& NodeList<T>::GetPrev(POSITION& pos) {
    Node* node = ToNode(pos);
    if (!node) return Spare();
    pos = ToPos(node->prev);
    return node->value;
}

template <class T> const T& NodeList<T>::GetPrev(POSITION& pos) const {
    return const_cast<NodeList*>(this)->GetPrev(pos);
}

template <class T> T& NodeList<T>::GetAt(POSITION pos) {
    Node* node = ToNode(pos);
    return node ? node->value : Spare();
}

template <class T> const T& NodeList<T>::GetAt(POSITION pos) const {
    Node* node = ToNode(pos);
    return node ? node->value : Spare();
}

template <class T> void NodeList<T>::SetAt(POSITION pos, const T& value) {
    if (Node* node = ToNode(pos)) node->value = value;
}

template <class T> void NodeList<T>::RemoveAt(POSITION pos) {
    Node* node = ToNode(pos);
    if (!node) return;
    Unlink(node);
    delete node;
}

template <class T> POSITION NodeList<T>::InsertBefore(POSITION pos, const T& value) {
    // A null position means the front of the list; in InsertAfter it means the end.
    Node* next = ToNode(pos) ? ToNode(pos) : m_head;
    Node* prev = next ? next->prev : nullptr;
    Node* node = new Node{prev, next, value};
    (prev ? prev->next : m_head) = node;
    (next ? next->prev : m_tail) = node;
    ++m_count;
    return ToPos(node);
}

template <class T> POSITION NodeList<T>::InsertAfter(POSITION pos, const T& value) {
    Node* prev = ToNode(pos) ? ToNode(pos) : m_tail;
    Node* next = prev ? prev->next : nullptr;
    Node* node = new Node{prev, next, value};
    (prev ? prev->next : m_head) = node;
    (next ? next->prev : m_tail) = node;
    ++m_count;
    return ToPos(node);
}

template <class T> POSITION NodeList<T>::Find(const T& value, POSITION startAfter) const {
    // The search begins behind startAfter, so passing the last result finds the next duplicate;
    // null begins at the head.
    Node* node = ToNode(startAfter) ? ToNode(startAfter)->next : m_head;
    for (; node; node = node->next) {
        if (node->value == value) return ToPos(node);
    }
    return nullptr;
}

template <class T> POSITION NodeList<T>::FindIndex(int index) const {
    // The range check guarantees that the walk below never steps past the tail. The cost grows
    // with the index.
    if (index < 0 || index >= m_count) return nullptr;
    Node* node = m_head;
    while (index-- > 0)
        node = node->next;
    return ToPos(node);
}

// The member definitions are in this source file, so these instantiations supply the code that
// other files link to; a list of another element type needs its own line here.
template class NodeList<void*>;
template class NodeList<CString>;

} // namespace plat
