// A chained hash map. The table has 17 buckets unless InitHashTable sets another
// size. A new entry goes to the head of its bucket's chain, and iteration
// (GetStartPosition, GetNextAssoc) walks the buckets from first to last and each chain
// from head to tail, so the order depends only on the keys' hashes and the order of
// insertion. Replacing the value of an existing key keeps its place.
#pragma once

#include "platform/mfc/base/CollectionHelpers.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CObject.h"

#include <vector>

// The map engine; HASHER::Hash(ARG_KEY) gives the hash of a key.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
class CHashMap : public CObject
{
public:
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    explicit CHashMap(INT_PTR nBlockSize = 10);
    ~CHashMap() override;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Leaves rValue untouched when the key is missing and, unlike operator[], adds no entry.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    // The value of the key, made (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue);
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // The marker stands for "before the first entry" and is no real address; GetNextAssoc looks up
    // the first entry when it sees it.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    // Copies out the entry at the position and moves on, setting the position to null after the
    // last entry.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets; entries already present are placed again.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    // The count, then key and value of every entry in iteration order.
    void Serialize(CArchive& ar) override;

protected:
    // The full hash is stored with the entry, so it can be put in another bucket without hashing
    // the key again, and most unequal keys are rejected without comparing them.
    struct CAssoc
    {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

    // Returns null for a missing key, but sets bucket and hash in either case.
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const;
    // Adds an entry without looking for the key, so the caller must know that it is missing.
    CAssoc* NewAssoc(ARG_KEY key, UINT nHashValue, UINT nHashBucket);

    std::vector<CAssoc*> m_hashTable;  // empty until the first entry
    // Kept apart from the vector's size, because the vector stays empty until a table is needed.
    UINT m_nHashTableSize;
    INT_PTR m_nCount;
    INT_PTR m_nBlockSize;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::CHashMap(INT_PTR nBlockSize)
    : m_nHashTableSize(17), m_nCount(0), m_nBlockSize(nBlockSize)
{
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::~CHashMap()
{
    RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
void CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    // The size is the divisor that picks a bucket, so it can't be zero.
    if (hashSize == 0)
        AfxThrowInvalidArgException();
    // Collects the node pointers in iteration order before the table that leads to them is
    // cleared. The nodes themselves are reused, so references to values stay good.
    std::vector<CAssoc*> entries;
    for (CAssoc* head : m_hashTable)
        for (CAssoc* p = head; p; p = p->pNext)
            entries.push_back(p);
    m_nHashTableSize = hashSize;
    m_hashTable.clear();
    // Existing entries need a table at once, even if the caller asked to put off the allocation.
    if (bAllocNow || !entries.empty())
        m_hashTable.assign(hashSize, nullptr);
    // Re-insert from the tail of the old order so that each chain keeps its order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // An entry with hash 20 moves from bucket 3 of 17 to bucket 6 of 7.
        UINT bucket = (*it)->nHashValue % m_nHashTableSize;
        (*it)->pNext = m_hashTable[bucket];
        m_hashTable[bucket] = *it;
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
void CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::RemoveAll()
{
    for (CAssoc* head : m_hashTable) {
        while (head) {
            CAssoc* next = head->pNext;
            delete head;
            head = next;
        }
    }
    // Only the table goes; m_nHashTableSize stays, so the next insertion makes one of the same
    // size.
    m_hashTable.clear();
    m_nCount = 0;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
typename CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::CAssoc*
CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::GetAssocAt(ARG_KEY key, UINT& nHashBucket,
                                                             UINT& nHashValue) const
{
    // Both outputs are set before the test for an empty table, since operator[] passes them to
    // NewAssoc when nothing is found.
    nHashValue = HASHER::Hash(key);
    nHashBucket = nHashValue % m_nHashTableSize;
    if (m_hashTable.empty())
        return nullptr;
    // The stored hash is compared first because it is cheap. Different keys can share a hash, so
    // the keys still have to be compared.
    for (CAssoc* p = m_hashTable[nHashBucket]; p; p = p->pNext)
        if (p->nHashValue == nHashValue && CompareElements(&p->key, &key))
            return p;
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
typename CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::CAssoc*
CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::NewAssoc(ARG_KEY key, UINT nHashValue, UINT nHashBucket)
{
    // The bucket was computed from m_nHashTableSize, so it fits the table made here.
    if (m_hashTable.empty())
        m_hashTable.assign(m_nHashTableSize, nullptr);
    // The old head of the chain becomes the new node's successor. The value starts
    // value-initialised, which is null for pointers and 0 for numbers.
    CAssoc* p = new CAssoc{m_hashTable[nHashBucket], nHashValue, KEY(key), VALUE()};
    m_hashTable[nHashBucket] = p;
    ++m_nCount;
    return p;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
BOOL CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    UINT bucket, hash;
    CAssoc* p = GetAssocAt(key, bucket, hash);
    if (!p)
        return FALSE;
    rValue = p->value;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
VALUE& CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::operator[](ARG_KEY key)
{
    UINT bucket, hash;
    CAssoc* p = GetAssocAt(key, bucket, hash);
    if (!p)
        p = NewAssoc(key, hash, bucket);
    // The reference stays usable while other entries are added, because nodes don't move; it ends
    // when this entry is removed.
    return p->value;
}

// Goes through operator[], so a missing key first gets a value-initialised value and is then
// assigned.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
void CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::SetAt(ARG_KEY key, ARG_VALUE newValue)
{
    (*this)[key] = newValue;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
BOOL CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::RemoveKey(ARG_KEY key)
{
    // Without a table there is no bucket to index.
    if (m_hashTable.empty())
        return FALSE;
    UINT hash = HASHER::Hash(key);
    // pp points at the link that leads to the current node, be it the bucket slot or the pNext of
    // the node before. One assignment through it therefore unlinks the first entry of a chain as
    // well as a later one.
    CAssoc** pp = &m_hashTable[hash % m_nHashTableSize];
    for (; *pp; pp = &(*pp)->pNext) {
        CAssoc* p = *pp;
        if (p->nHashValue == hash && CompareElements(&p->key, &key)) {
            *pp = p->pNext;
            delete p;
            --m_nCount;
            return TRUE;
        }
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
void CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey,
                                                                    VALUE& rValue) const
{
    // Null means that the iteration has ended, so calling again is an error.
    if (!rNextPosition || m_hashTable.empty())
        AfxThrowInvalidArgException();
    CAssoc* pRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
        pRet = nullptr;
        // Resolves the marker by taking the head of the first bucket that isn't empty.
        for (UINT b = 0; b < m_nHashTableSize && !pRet; ++b)
            pRet = m_hashTable[b];
        if (!pRet)
            AfxThrowInvalidArgException();
    }
    // The successor is found before the entry is handed out, so the caller may remove the returned
    // key and go on. Removing the entry that the new position refers to would leave that position
    // dangling.
    CAssoc* pNext = pRet->pNext;
    if (!pNext) {
        // At the end of a chain the search goes on in the next bucket: for hash 20 in a table of
        // 17 it starts at bucket 4. If the rest are empty, pNext stays null and the iteration
        // ends.
        for (UINT b = pRet->nHashValue % m_nHashTableSize + 1; b < m_nHashTableSize; ++b) {
            if ((pNext = m_hashTable[b]) != nullptr)
                break;
        }
    }
    rNextPosition = reinterpret_cast<POSITION>(pNext);
    rKey = pRet->key;
    rValue = pRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
void CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, HASHER>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nCount));
        // Uses the public iteration, so an empty map writes just its count.
        POSITION pos = GetStartPosition();
        while (pos) {
            KEY key;
            VALUE value;
            GetNextAssoc(pos, key, value);
            SerializeElements<KEY>(ar, &key, 1);
            SerializeElements<VALUE>(ar, &value, 1);
        }
        return;
    }
    DWORD_PTR nNewCount = ar.ReadCount();
    AfxCheckArchiveCount(ar, nNewCount, 2);
    for (DWORD_PTR i = 0; i < nNewCount; ++i) {
        KEY key{};
        VALUE value{};
        SerializeElements<KEY>(ar, &key, 1);
        SerializeElements<VALUE>(ar, &value, 1);
        // Entries already in the map stay, and a repeated key takes the later value. New entries
        // go to the head of their chain, so those that share a bucket end up in the reverse of the
        // archived order.
        SetAt(key, value);
    }
}

// The hash of the map template (HashKey in CollectionHelpers.h).
template <class ARG_KEY> struct CTemplateHash
{
    // Wraps the function template HashKey in a type, as CHashMap takes its hasher as a class.
    static UINT Hash(ARG_KEY key) { return HashKey<ARG_KEY>(key); }
};

// The general map for any key type that HashKey and CompareElements can handle; everything but the
// choice of hasher is inherited.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, CTemplateHash<ARG_KEY>>
{
public:
    explicit CMap(INT_PTR nBlockSize = 10)
        : CHashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, CTemplateHash<ARG_KEY>>(nBlockSize)
    {
    }
};
