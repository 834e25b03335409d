// Element helpers shared by the collection templates: comparison, archive form and
// the hash functions of the maps.
#pragma once

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CString.h"

#include <type_traits>

// Equality used by CList::Find and the map lookups.
template <typename TYPE, typename ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Archive form of collection elements: the raw bytes of plain data, the archive
// operators for everything else (strings, for example).
template <typename TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
        ULONGLONG bytes = ULONGLONG(nCount) * sizeof(TYPE);
        auto* p = reinterpret_cast<BYTE*>(pElements);
        while (bytes) {
            UINT chunk = bytes > 0x10000000ULL ? 0x10000000U : UINT(bytes);
            if (ar.IsStoring()) {
                ar.Write(p, chunk);
            } else if (ar.Read(p, chunk) != chunk) {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
            p += chunk;
            bytes -= chunk;
        }
    } else {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    }
}

// A count read from an archive must fit in the data that remains: each element takes
// at least nMinBytes. Throws before anything is allocated when it cannot.
void AfxCheckArchiveCount(CArchive& ar, ULONGLONG nCount, ULONGLONG nMinBytes);

namespace kv_mfc_detail {
UINT HashString(const wchar_t* key);
UINT HashString(const char* key);
UINT HashLong(LONG key);
}  // namespace kv_mfc_detail

// The hash of the map template. Strings hash as h = h * 33 + c over their code units;
// numbers and handles take one step of the minimal-standard generator on their low
// 32 bits, so that consecutive ids spread over the buckets.
template <typename ARG_KEY> UINT HashKey(ARG_KEY key)
{
    typedef std::remove_cv_t<std::remove_reference_t<ARG_KEY>> K;
    if constexpr (std::is_convertible_v<K, const wchar_t*>) {
        return kv_mfc_detail::HashString(static_cast<const wchar_t*>(key));
    } else if constexpr (std::is_convertible_v<K, const char*>) {
        return kv_mfc_detail::HashString(static_cast<const char*>(key));
    } else if constexpr (std::is_pointer_v<K>) {
        return kv_mfc_detail::HashLong(LONG(uintptr_t(key)));
    } else {
        return kv_mfc_detail::HashLong(LONG(key));
    }
}
