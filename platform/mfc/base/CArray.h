// A growable array. Growth beyond the allocated size adds the grow-by count given to
// SetSize, or, when that is 0 (the default), an eighth of the current size clamped to
// 4..1024 elements; an exact larger request is allocated as asked. New elements are
// value-initialised (zero for plain data).
#pragma once

#include "platform/mfc/base/CollectionHelpers.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CObject.h"

#include <new>
#include <utility>

// The buffer is raw memory in which just the first m_nSize slots hold constructed objects; the
// slots from there to m_nMaxSize are unconstructed. Growing can move the buffer, which invalidates
// pointers from GetData and references to elements.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject
{
public:
    CArray();
    ~CArray() override;

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);

    void FreeExtra();
    // Frees the buffer as well as the elements; the grow-by count is kept.
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const;
    TYPE& GetAt(INT_PTR nIndex);
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement);
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    INT_PTR Add(ARG_TYPE newElement);
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

    // The count (CArchive::WriteCount), then the elements (SerializeElements).
    void Serialize(CArchive& ar) override;

protected:
    TYPE* m_pData;
    INT_PTR m_nSize;
    // Allocated slots, at least m_nSize.
    INT_PTR m_nMaxSize;
    // 0 selects the automatic step worked out in SetSize.
    INT_PTR m_nGrowBy;

private:
    // Needs nNewMax to be at least m_nSize, because all current elements are moved into the new
    // buffer.
    void Reallocate(INT_PTR nNewMax);
};

template <class TYPE, class ARG_TYPE>
CArray<TYPE, ARG_TYPE>::CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0)
{
}

template <class TYPE, class ARG_TYPE> CArray<TYPE, ARG_TYPE>::~CArray()
{
    SetSize(0, -1);
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax)
{
    // Checked by division, so that the byte count in the allocation below cannot wrap.
    if (nNewMax < 0 || size_t(nNewMax) > size_t(PTRDIFF_MAX) / sizeof(TYPE))
        AfxThrowMemoryException();
    TYPE* pNew =
        nNewMax ? static_cast<TYPE*>(::operator new(size_t(nNewMax) * sizeof(TYPE), std::nothrow)) : nullptr;
    // The old buffer is still untouched here, so a failed allocation leaves the array as it was.
    if (nNewMax && !pNew)
        AfxThrowMemoryException();
    // Elements are moved one by one through their constructors, so types that own resources
    // survive the change of buffer.
    for (INT_PTR i = 0; i < m_nSize; ++i) {
        ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
        m_pData[i].~TYPE();
    }
    ::operator delete(m_pData);
    m_pData = pNew;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        AfxThrowInvalidArgException();
    // A negative count, such as the default -1, keeps the earlier setting.
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;

    if (nNewSize == 0) {
        for (INT_PTR i = 0; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        ::operator delete(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    // The first allocation takes the larger of the request and the grow-by count: size 3 with
    // grow-by 16 allocates 16 slots.
    if (!m_pData) {
        Reallocate(nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy);
    } else if (nNewSize > m_nMaxSize) {
        INT_PTR nGrowArrayBy = m_nGrowBy;
        // A size of 10 gives 1, raised to 4; 100 gives 12; 10000 gives 1250, cut to 1024.
        if (nGrowArrayBy == 0) {
            nGrowArrayBy = m_nSize / 8;
            nGrowArrayBy = nGrowArrayBy < 4 ? 4 : (nGrowArrayBy > 1024 ? 1024 : nGrowArrayBy);
        }
        // With 100 slots and a step of 12, a request for 101 allocates 112, while a request for
        // 200 allocates exactly 200.
        INT_PTR nNewMax = nNewSize < m_nMaxSize + nGrowArrayBy ? m_nMaxSize + nGrowArrayBy : nNewSize;
        Reallocate(nNewMax);
    }
    // At most one of these two loops runs: the first constructs the added slots, the second
    // destroys the dropped ones. Shrinking to a size above 0 keeps the buffer.
    for (INT_PTR i = m_nSize; i < nNewSize; ++i)
        ::new (static_cast<void*>(m_pData + i)) TYPE();
    for (INT_PTR i = nNewSize; i < m_nSize; ++i)
        m_pData[i].~TYPE();
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    // After RemoveAt has emptied the array, this frees the buffer and leaves m_pData null.
    if (m_nSize != m_nMaxSize)
        Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE> const TYPE& CArray<TYPE, ARG_TYPE>::GetAt(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nSize)
        AfxThrowInvalidArgException();
    return m_pData[nIndex];
}

template <class TYPE, class ARG_TYPE> TYPE& CArray<TYPE, ARG_TYPE>::GetAt(INT_PTR nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        AfxThrowInvalidArgException();
    return m_pData[nIndex];
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetAt(INT_PTR nIndex, ARG_TYPE newElement)
{
    GetAt(nIndex) = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        AfxThrowInvalidArgException();
    TYPE copy(newElement);  // the argument may live in this array
    // Skipped slots are value-initialised: index 5 in an array of 2 gives size 6, with elements 2
    // to 4 at their initial value.
    if (nIndex >= m_nSize)
        SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(copy);
}

template <class TYPE, class ARG_TYPE> INT_PTR CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement)
{
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
}

template <class TYPE, class ARG_TYPE> INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    INT_PTR nOldSize = m_nSize;
    if (this == &src)
        AfxThrowInvalidArgException();
    // Growing before the copy means one reallocation at most, and the old size is where the
    // appended elements start.
    SetSize(m_nSize + src.m_nSize, -1);
    for (INT_PTR i = 0; i < src.m_nSize; ++i)
        m_pData[nOldSize + i] = src.m_pData[i];
    return nOldSize;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src)
        return;
    SetSize(src.m_nSize, -1);
    for (INT_PTR i = 0; i < src.m_nSize; ++i)
        m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    // A count of 0 at a valid index does nothing; negative values throw.
    if (nIndex < 0 || nCount <= 0) {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        return;
    }
    // Taken before the resize and the shift, either of which could change or move an argument that
    // refers into this array.
    TYPE copy(newElement);
    // Inserting past the end fills the gap: index 5 with count 2 in an array of 3 gives size 7,
    // with elements 3 and 4 value-initialised.
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // Runs from the end so that no element is overwritten before it has moved: with size 4,
        // index 1 and count 2, the moves are 3 to 5, 2 to 4 and 1 to 3.
        for (INT_PTR i = nOldSize - 1; i >= nIndex; --i)
            m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (INT_PTR i = 0; i < nCount; ++i)
        m_pData[nIndex + i] = copy;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
{
    if (!pNewArray || nStartIndex < 0 || pNewArray == this)
        AfxThrowInvalidArgException();
    if (pNewArray->GetSize() > 0) {
        // Opens the gap by inserting copies of the first element, which the loop then overwrites
        // with the real ones. An empty source changes nothing.
        InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
        for (INT_PTR i = 0; i < pNewArray->GetSize(); ++i)
            SetAt(nStartIndex + i, pNewArray->GetAt(i));
    }
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize)
        AfxThrowInvalidArgException();
    // RemoveAt(1, 2) on 5 elements moves 3 to 1 and 4 to 2, then destroys slots 3 and 4. The
    // capacity stays, even when the array becomes empty.
    for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i)
        m_pData[i] = std::move(m_pData[i + nCount]);
    for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i)
        m_pData[i].~TYPE();
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nSize));
    } else {
        DWORD_PTR nNewSize = ar.ReadCount();
        // Checked before SetSize allocates for a count read from the data. Trivially copyable
        // elements are reckoned at their full size, others at one byte each.
        AfxCheckArchiveCount(ar, nNewSize, std::is_trivially_copyable_v<TYPE> ? sizeof(TYPE) : 1);
        SetSize(INT_PTR(nNewSize), -1);
    }
    // Used in both directions; when loading, the elements are already constructed and are filled
    // in place.
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
}
