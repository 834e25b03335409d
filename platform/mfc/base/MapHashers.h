// The hashes of the named map classes: pointers and 16-bit keys drop their low four
// bits, strings use h = h * 33 + c.
#pragma once

#include "platform/mfc/base/CollectionHelpers.h"

struct CPointerShiftHash
{
    static UINT Hash(void* key) { return UINT(reinterpret_cast<UINT_PTR>(key) >> 4); }
};

struct CWordShiftHash
{
    static UINT Hash(WORD key) { return UINT(key) >> 4; }
};

struct CStringKeyHash
{
    static UINT Hash(LPCWSTR key) { return kv_mfc_detail::HashString(key); }
};
