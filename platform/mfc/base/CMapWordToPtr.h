// A map from 16-bit keys to pointers; it owns nothing the pointers point to.
#pragma once

#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/MapHashers.h"

class CMapWordToPtr : public CHashMap<WORD, WORD, void*, void*, CWordShiftHash>
{
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10);
};
