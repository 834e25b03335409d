/*
 * Checks the array, list and map collections through their public interface, both the templates
 * and the named variants such as string, pointer and word collections. Each test builds its
 * containers on the stack and shares no state with the others. Array tests watch the address of
 * the data block to see when storage is reallocated. Map tests pin down the exact enumeration
 * order, which depends on the hash function, the bucket count and the place a new entry takes in
 * its chain, so changing one of these makes them fail.
 */
#include "platform/mfc/base/CArray.h"
#include "platform/mfc/base/CByteArray.h"
#include "platform/mfc/base/CList.h"
#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/CMapPtrToPtr.h"
#include "platform/mfc/base/CMapPtrToWord.h"
#include "platform/mfc/base/CMapStringToPtr.h"
#include "platform/mfc/base/CMapStringToString.h"
#include "platform/mfc/base/CMapWordToPtr.h"
#include "platform/mfc/base/CObArray.h"
#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/base/CPtrList.h"
#include "platform/mfc/base/CStringArray.h"
#include "platform/mfc/base/CStringList.h"
#include "platform/mfc/base/CTypedPtrArray.h"
#include "platform/mfc/base/CTypedPtrList.h"
#include "platform/mfc/base/CTypedPtrMap.h"
#include "platform/mfc/base/CUIntArray.h"
#include "platform/mfc/base/CWordArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks a map with the POSITION protocol and returns its keys in enumeration order. K and V appear
// nowhere in the parameter list in a deducible form, so callers name all three template arguments.
template <class MAP, class K, class V> std::vector<K> KeysInOrder(const MAP& map)
{
    std::vector<K> keys;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        // GetNextAssoc fills both outputs and moves pos on, setting it to null after the last
        // entry, which ends the loop. The value is fetched because the call demands it and is then
        // dropped.
        K key{};
        V value{};
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

TEST(CArrayTest, SetSizeGrowsByTheGivenStep)
{
    CArray<int, int> a;
    // A size of 0 with a step of 10 stores nothing yet but makes growth happen in blocks of ten:
    // the 1st Add obtains room for 10 elements, the 11th has to move to room for 20.
    a.SetSize(0, 10);
    a.Add(1);
    const int* first = a.GetData();
    for (int i = 2; i <= 10; ++i)
        a.Add(i);
    EXPECT_EQ(a.GetData(), first);  // ten elements fit the first block
    a.Add(11);
    const int* second = a.GetData();
    EXPECT_NE(second, first);
    for (int i = 12; i <= 20; ++i)
        a.Add(i);
    EXPECT_EQ(a.GetData(), second);  // the next block holds ten more
    EXPECT_EQ(a.GetSize(), 20);
    EXPECT_EQ(a[19], 20);

    // Default growth: an eighth of the size, at least 4 elements.
    CArray<int, int> b;
    // Sizing an empty array to 40 leaves no spare room, so the very next Add must reallocate. That
    // gives the 40 / 8 = 5 extra places counted below.
    b.SetSize(40);
    const int* before = b.GetData();
    b.Add(0);
    const int* grown = b.GetData();
    EXPECT_NE(grown, before);
    for (int i = 0; i < 4; ++i)
        b.Add(i);  // 40 + 5 = 45 = 40 + 40 / 8: still the same block
    EXPECT_EQ(b.GetData(), grown);
    // This is the 46th element, one more than the 45 places, so the block has to move again.
    b.Add(9);
    EXPECT_NE(b.GetData(), grown);

    // New elements are zero.
    CArray<int, int> c;
    c.SetSize(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c[i], 0);
    // Shrinking to zero releases the block instead of keeping it as spare capacity, hence the null
    // data pointer.
    c.SetSize(0);
    EXPECT_EQ(c.GetData(), nullptr);
}

TEST(CArrayTest, InsertRemoveAndBounds)
{
    CUIntArray a;
    for (UINT i = 0; i < 5; ++i)
        a.Add(i);
    // The third argument is a repeat count. 0 1 2 3 4 becomes 0 1 99 99 2 3 4, and removing index
    // 0 then leaves the six values compared below.
    a.InsertAt(2, 99u, 2);
    a.RemoveAt(0);
    std::vector<UINT> got(a.GetData(), a.GetData() + a.GetSize());
    EXPECT_EQ(got, (std::vector<UINT>{1, 99, 99, 2, 3, 4}));
    a.InsertAt(8, 7u);  // beyond the end: the gap is zero-filled
    EXPECT_EQ(a.GetSize(), 9);
    EXPECT_EQ(a[6], 0u);
    EXPECT_EQ(a[8], 7u);
    // Writing at index 10 of a nine-element array extends it to 11 elements, so the upper bound is
    // 10 and index 11 is the first one GetAt rejects.
    a.SetAtGrow(10, 5u);
    EXPECT_EQ(a.GetUpperBound(), 10);
    EXPECT_THROW(a.GetAt(11), CException*);
    try {
        // The range 5 to 14 runs past the last index, 10. The call throws rather than trimming the
        // count, and the exception arrives as a pointer that the handler must release with Delete.
        a.RemoveAt(5, 10);
        FAIL();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
        e->Delete();
    }

    CStringArray s;
    s.Add(L"b");
    s.InsertAt(0, L"a");
    // The argument is a reference into the array's own storage. If Add moved the elements before
    // taking the value, the reference would point at a freed block, so growth has to keep the
    // source alive until it is copied.
    s.Add(s[0]);  // an element of the array itself
    EXPECT_STREQ(s[2].GetString(), L"a");
    CStringArray copy;
    copy.Copy(s);
    // Copy replaces the contents and Append adds behind them: 3 + 3 = 6.
    copy.Append(s);
    EXPECT_EQ(copy.GetSize(), 6);
}

TEST(CArrayTest, NamedArraysAndTypedPointers)
{
    CByteArray bytes;
    bytes.Add(0xFF);
    CWordArray words;
    words.Add(0xFFFF);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(words[0], 0xFFFF);

    int x = 1, y = 2;
    // The typed wrapper keeps its elements in an untyped CPtrArray and casts on the way in and
    // out, so callers get int* without casts of their own.
    CTypedPtrArray<CPtrArray, int*> ptrs;
    ptrs.Add(&x);
    ptrs.Add(&y);
    EXPECT_EQ(*ptrs[1], 2);
    // ElementAt yields a reference, so assigning through it changes the stored pointer itself;
    // GetAt then reads back the new one.
    ptrs.ElementAt(0) = &y;
    EXPECT_EQ(ptrs.GetAt(0), &y);

    CTypedPtrArray<CObArray, CObArray*> obs;
    CObArray inner;
    obs.Add(&inner);
    EXPECT_EQ(obs[0], &inner);
}

TEST(CListTest, Operations)
{
    CList<int, int> list;
    list.AddTail(2);
    list.AddTail(3);
    list.AddHead(1);
    // A POSITION stays tied to its element while neighbours are inserted: p3 still refers to 3
    // after 25 goes in front of it, so the second insertion lands behind 3.
    POSITION p3 = list.Find(3);
    ASSERT_NE(p3, nullptr);
    list.InsertBefore(p3, 25);
    list.InsertAfter(p3, 4);
    std::vector<int> order;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        order.push_back(list.GetNext(pos));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 25, 3, 4}));
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), 25);
    // An index past the end gives a null position, not an exception.
    EXPECT_EQ(list.FindIndex(9), nullptr);
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 4);
    // Removing 1, 4 and 25 from 1 2 25 3 4 leaves 2 3, the pair that the backward walk below
    // expects.
    list.RemoveAt(list.Find(25));
    EXPECT_EQ(list.GetCount(), 2);
    POSITION back = list.GetTailPosition();
    // GetPrev returns the element at the position and then steps the position back, so after the
    // head has been read it is null.
    EXPECT_EQ(list.GetPrev(back), 3);
    EXPECT_EQ(list.GetPrev(back), 2);
    EXPECT_EQ(back, nullptr);

    CStringList strings;
    strings.AddTail(L"x");
    strings.AddTail(L"y");
    EXPECT_NE(strings.Find(L"y"), nullptr);
    EXPECT_EQ(strings.Find(L"z"), nullptr);

    int a = 1, b = 2;
    CTypedPtrList<CPtrList, int*> typed;
    typed.AddTail(&a);
    typed.AddHead(&b);
    EXPECT_EQ(typed.GetHead(), &b);
    // Adding &b at the head pushes &a to the tail, so the search must return the tail position.
    EXPECT_EQ(typed.Find(&a), typed.GetTailPosition());
}

TEST(CMapTest, TemplateMapOrderFollowsHashBuckets)
{
    // Integer keys hash by one minimal-standard step: 1 -> 16807 (bucket 11 of 17),
    // 2 -> 33614 (bucket 5), 3 -> 50421 (bucket 16).
    CMap<UINT, UINT, int, int> map;
    map.SetAt(1, 10);
    map.SetAt(2, 20);
    map.SetAt(3, 30);
    // Enumeration goes through the buckets in ascending order: 5, 11, 16 gives keys 2, 1, 3,
    // whatever the order of insertion.
    EXPECT_EQ((KeysInOrder<decltype(map), UINT, int>(map)), (std::vector<UINT>{2, 1, 3}));
    EXPECT_EQ(HashKey<UINT>(1), 16807u);
    // Both arguments have the same 32 bits, so the signed and unsigned versions of the hash must
    // agree on them.
    EXPECT_EQ(HashKey<UINT>(0x80000000u), HashKey<int>(INT_MIN));

    int v = 0;
    EXPECT_TRUE(map.Lookup(2, v));
    EXPECT_EQ(v, 20);
    // A failed lookup is reported by the return value alone; the test makes no claim about what v
    // holds afterwards.
    EXPECT_FALSE(map.Lookup(4, v));
    map[2] = 21;  // replacing keeps the place
    EXPECT_EQ((KeysInOrder<decltype(map), UINT, int>(map)), (std::vector<UINT>{2, 1, 3}));
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_FALSE(map.RemoveKey(1));
    EXPECT_EQ(map.GetCount(), 2);
    // Merely evaluating the expression inserts the key, so operator[] is no substitute for Lookup
    // when testing whether a key exists.
    map[7];  // operator[] makes a zero value
    EXPECT_TRUE(map.Lookup(7, v));
    EXPECT_EQ(v, 0);
}

TEST(CMapTest, StringMapsUseTheStringHash)
{
    // h = h * 33 + c: "nm" 3739 (bucket 16 of 17), "telno" (5), "email" (7), "company" (12).
    CMapStringToString info;
    info.SetAt(L"nm", L"Kim");
    info.SetAt(L"telno", L"010");
    info.SetAt(L"email", L"k@example.org");
    info.SetAt(L"company", L"School");
    std::vector<CString> keys = KeysInOrder<CMapStringToString, CString, CString>(info);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_STREQ(keys[0].GetString(), L"telno");
    EXPECT_STREQ(keys[1].GetString(), L"email");
    EXPECT_STREQ(keys[2].GetString(), L"company");
    EXPECT_STREQ(keys[3].GetString(), L"nm");
    CString value;
    EXPECT_TRUE(info.Lookup(L"email", value));
    EXPECT_STREQ(value.GetString(), L"k@example.org");
    EXPECT_FALSE(info.Lookup(L"EMAIL", value));  // keys are exact

    // With 10 buckets: nm 9, telno 6, email 0, company 1.
    CMapStringToString ten;
    // The bucket count is set while the map is still empty. The same hashes now fall elsewhere,
    // for example 3739 % 10 = 9, which moves company ahead of telno.
    ten.InitHashTable(10);
    for (const wchar_t* k : {L"nm", L"telno", L"email", L"company"})
        ten.SetAt(k, L"");
    keys = KeysInOrder<CMapStringToString, CString, CString>(ten);
    EXPECT_STREQ(keys[0].GetString(), L"email");
    EXPECT_STREQ(keys[3].GetString(), L"nm");

    CMapStringToPtr ptrs;
    int target = 5;
    ptrs[L"a"] = &target;
    void* found = nullptr;
    EXPECT_TRUE(ptrs.Lookup(L"a", found));
    EXPECT_EQ(found, &target);
}

TEST(CMapTest, PointerMapsChainNewestFirst)
{
    // Pointer keys drop their low four bits; 0x10 and 0x120 share bucket 1 of 17.
    CMapPtrToPtr map;
    void* a = reinterpret_cast<void*>(0x10);
    void* b = reinterpret_cast<void*>(0x120);
    void* c = reinterpret_cast<void*>(0x20);
    map.SetAt(a, nullptr);
    map.SetAt(c, nullptr);
    // b is stored last but enumerates first. 0x120 >> 4 = 18 and 18 % 17 = 1, the bucket of a, and
    // a new entry goes to the front of its chain. c sits alone in bucket 2.
    map.SetAt(b, nullptr);
    EXPECT_EQ((KeysInOrder<CMapPtrToPtr, void*, void*>(map)), (std::vector<void*>{b, a, c}));
    // Re-hashing keeps each chain's order.
    map.InitHashTable(17);
    EXPECT_EQ((KeysInOrder<CMapPtrToPtr, void*, void*>(map)), (std::vector<void*>{b, a, c}));

    CMapWordToPtr words;
    words.SetAt(0x35, nullptr);  // bucket 3
    words.SetAt(0x12, nullptr);  // bucket 1
    EXPECT_EQ((KeysInOrder<CMapWordToPtr, WORD, void*>(words)), (std::vector<WORD>{0x12, 0x35}));

    int frame = 0;
    CTypedPtrMap<CMapPtrToWord, int*, unsigned short> features;
    features.SetAt(&frame, 7);
    unsigned short value = 0;
    EXPECT_TRUE(features.Lookup(&frame, value));
    EXPECT_EQ(value, 7);
    // With a single entry, one GetNextAssoc call both delivers the typed key and value and leaves
    // the position null.
    POSITION pos = features.GetStartPosition();
    int* key = nullptr;
    features.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, &frame);
    EXPECT_EQ(pos, nullptr);

    CTypedPtrMap<CMapStringToPtr, CString, int*> named;
    named.SetAt(CString(L"k"), &frame);
    int* p = nullptr;
    EXPECT_TRUE(named.Lookup(L"k", p));
    EXPECT_EQ(p, &frame);
}

}  // namespace
