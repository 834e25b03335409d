// A doubly linked list. POSITION values stay valid until their element is removed.
#pragma once

#include "platform/mfc/base/CollectionHelpers.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CObject.h"

// Each element lives in its own heap node, and a POSITION is that node's address under another
// type. The head has a null pPrev and the tail a null pNext, and both end pointers are null
// exactly when the list is empty. Methods that insert or remove must keep the links, both ends and
// the count in step.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject
{
protected:
    // NewNode fills this struct by position, so the order of the members matters.
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10);
    ~CList() override;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead();
    const TYPE& GetHead() const;
    TYPE& GetTail();
    const TYPE& GetTail() const;
    TYPE RemoveHead();
    TYPE RemoveTail();
    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);
    void RemoveAll();

    // Null for an empty list, so a loop that runs while the position is non-null is skipped.
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // Returns the element at rPosition and moves rPosition on, to null after the last element. The
    // position passed in must not be null.
    TYPE& GetNext(POSITION& rPosition);
    const TYPE& GetNext(POSITION& rPosition) const;
    TYPE& GetPrev(POSITION& rPosition);
    const TYPE& GetPrev(POSITION& rPosition) const;
    TYPE& GetAt(POSITION position);
    const TYPE& GetAt(POSITION position) const;
    void SetAt(POSITION pos, ARG_TYPE newElement);
    void RemoveAt(POSITION position);
    // A null position means the head here and the tail in InsertAfter, instead of an error.
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // The first element equal to the value after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    // The position of the nIndex-th element from the head, or null.
    POSITION FindIndex(INT_PTR nIndex) const;

    // The count, then the elements from head to tail.
    void Serialize(CArchive& ar) override;

protected:
    // Turns a position back into its node and throws for null or the start marker. Nothing else is
    // detected, so the caller must pass a position of a live element of this list.
    static CNode* Node(POSITION pos)
    {
        if (!pos || pos == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(pos);
    }
    // Sets the links of the new node and counts it; the caller still has to point the neighbours
    // and the list ends at it.
    CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value);
    // Deletes and uncounts a node that the caller has already unlinked.
    void FreeNode(CNode* pNode);

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    INT_PTR m_nCount;
    INT_PTR m_nBlockSize;
};

template <class TYPE, class ARG_TYPE>
CList<TYPE, ARG_TYPE>::CList(INT_PTR nBlockSize)
    : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_nBlockSize(nBlockSize)
{
}

template <class TYPE, class ARG_TYPE> CList<TYPE, ARG_TYPE>::~CList()
{
    RemoveAll();
}

template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext,
                                                                      ARG_TYPE value)
{
    // If copying the value throws, the count hasn't changed yet and the list is as before.
    CNode* p = new CNode{pNext, pPrev, TYPE(value)};
    ++m_nCount;
    return p;
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode)
{
    delete pNode;
    --m_nCount;
}

template <class TYPE, class ARG_TYPE> TYPE& CList<TYPE, ARG_TYPE>::GetHead()
{
    // An empty list has a null head position, so Node throws and no null pointer is followed.
    // GetTail, RemoveHead and RemoveTail are guarded the same way.
    return Node(GetHeadPosition())->data;
}

template <class TYPE, class ARG_TYPE> const TYPE& CList<TYPE, ARG_TYPE>::GetHead() const
{
    return Node(GetHeadPosition())->data;
}

template <class TYPE, class ARG_TYPE> TYPE& CList<TYPE, ARG_TYPE>::GetTail()
{
    return Node(GetTailPosition())->data;
}

template <class TYPE, class ARG_TYPE> const TYPE& CList<TYPE, ARG_TYPE>::GetTail() const
{
    return Node(GetTailPosition())->data;
}

template <class TYPE, class ARG_TYPE> TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* p = Node(GetHeadPosition());
    // The value is moved out first because RemoveAt deletes the node that holds it.
    TYPE value = std::move(p->data);
    RemoveAt(GetHeadPosition());
    return value;
}

template <class TYPE, class ARG_TYPE> TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* p = Node(GetTailPosition());
    TYPE value = std::move(p->data);
    RemoveAt(GetTailPosition());
    return value;
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    CNode* p = NewNode(nullptr, m_pNodeHead, newElement);
    // In an empty list the new node is the tail as well as the head.
    if (m_pNodeHead)
        m_pNodeHead->pPrev = p;
    else
        m_pNodeTail = p;
    m_pNodeHead = p;
    return reinterpret_cast<POSITION>(p);
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode* p = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail)
        m_pNodeTail->pNext = p;
    else
        m_pNodeHead = p;
    m_pNodeTail = p;
    return reinterpret_cast<POSITION>(p);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    // Adding a list to itself is refused: each new node would extend the chain being walked, and
    // the loop would never end.
    if (!pNewList || pNewList == this)
        AfxThrowInvalidArgException();
    // Walking the source backwards keeps its order: putting 1, 2 in front of 3 adds 2 and then 1,
    // giving 1, 2, 3. The elements are copied and the source is left unchanged.
    for (CNode* p = pNewList->m_pNodeTail; p; p = p->pPrev)
        AddHead(p->data);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (!pNewList || pNewList == this)
        AfxThrowInvalidArgException();
    for (CNode* p = pNewList->m_pNodeHead; p; p = p->pNext)
        AddTail(p->data);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    CNode* p = m_pNodeHead;
    while (p) {
        // The link has to be read before the node is deleted.
        CNode* next = p->pNext;
        delete p;
        p = next;
    }
    // Leaves a valid empty list that can be filled again.
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
}

template <class TYPE, class ARG_TYPE> TYPE& CList<TYPE, ARG_TYPE>::GetNext(POSITION& rPosition)
{
    CNode* p = Node(rPosition);
    // The caller's position moves past this element before the reference is returned, so the
    // element may then be removed without upsetting the loop.
    rPosition = reinterpret_cast<POSITION>(p->pNext);
    return p->data;
}

template <class TYPE, class ARG_TYPE> const TYPE& CList<TYPE, ARG_TYPE>::GetNext(POSITION& rPosition) const
{
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pNext);
    return p->data;
}

template <class TYPE, class ARG_TYPE> TYPE& CList<TYPE, ARG_TYPE>::GetPrev(POSITION& rPosition)
{
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pPrev);
    return p->data;
}

template <class TYPE, class ARG_TYPE> const TYPE& CList<TYPE, ARG_TYPE>::GetPrev(POSITION& rPosition) const
{
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pPrev);
    return p->data;
}

template <class TYPE, class ARG_TYPE> TYPE& CList<TYPE, ARG_TYPE>::GetAt(POSITION position)
{
    return Node(position)->data;
}

template <class TYPE, class ARG_TYPE> const TYPE& CList<TYPE, ARG_TYPE>::GetAt(POSITION position) const
{
    return Node(position)->data;
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::SetAt(POSITION pos, ARG_TYPE newElement)
{
    Node(pos)->data = newElement;
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* p = Node(position);
    // The head has no predecessor to relink and the tail no successor. A sole node takes the first
    // branch of both tests, which leaves both ends null.
    if (p == m_pNodeHead)
        m_pNodeHead = p->pNext;
    else
        p->pPrev->pNext = p->pNext;
    if (p == m_pNodeTail)
        m_pNodeTail = p->pPrev;
    else
        p->pNext->pPrev = p->pPrev;
    FreeNode(p);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    if (!position)
        return AddHead(newElement);
    CNode* pOld = Node(position);
    // The new node takes over the old predecessor before pOld->pPrev is changed below. Inserting 2
    // before 3 in 1, 3 links 2 to both, then 1 to 2, then 3 back to 2.
    CNode* p = NewNode(pOld->pPrev, pOld, newElement);
    if (pOld->pPrev)
        pOld->pPrev->pNext = p;
    else
        m_pNodeHead = p;
    pOld->pPrev = p;
    return reinterpret_cast<POSITION>(p);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    if (!position)
        return AddTail(newElement);
    CNode* pOld = Node(position);
    CNode* p = NewNode(pOld, pOld->pNext, newElement);
    // Without a successor the new node becomes the tail.
    if (pOld->pNext)
        pOld->pNext->pPrev = p;
    else
        m_pNodeTail = p;
    pOld->pNext = p;
    return reinterpret_cast<POSITION>(p);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    // The search starts behind startAfter, so passing in the last result finds the next equal
    // element and repeated calls visit every match. Null gives a search of the whole list.
    CNode* p = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
    for (; p; p = p->pNext)
        if (CompareElements<TYPE, std::remove_reference_t<ARG_TYPE>>(&p->data, &searchValue))
            return reinterpret_cast<POSITION>(p);
    return nullptr;
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const
{
    // Once the index is known to be in range, the walk below can't run off the end.
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* p = m_pNodeHead;
    // Takes nIndex steps from the head: index 0 takes none, index 2 follows two links. The cost
    // grows with the index.
    while (nIndex--)
        p = p->pNext;
    return reinterpret_cast<POSITION>(p);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nCount));
        // Elements are written one at a time because they don't lie next to each other in memory.
        for (CNode* p = m_pNodeHead; p; p = p->pNext)
            SerializeElements<TYPE>(ar, &p->data, 1);
        return;
    }
    DWORD_PTR nNewCount = ar.ReadCount();
    // The count comes from the archive, so it is checked before the loop starts to build elements.
    // The size passed is sizeof(TYPE) for trivially copyable types and 1 for others.
    AfxCheckArchiveCount(ar, nNewCount, std::is_trivially_copyable_v<TYPE> ? sizeof(TYPE) : 1);
    for (DWORD_PTR i = 0; i < nNewCount; ++i) {
        // A fresh, value-initialised element on each pass keeps data of the previous one from
        // carrying over.
        TYPE value{};
        SerializeElements<TYPE>(ar, &value, 1);
        // Loading appends; elements already in the list stay in front of the loaded ones.
        AddTail(value);
    }
}
