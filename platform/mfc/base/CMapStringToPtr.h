// A map from strings (compared exactly) to pointers; it owns nothing they point to.
#pragma once

#include "platform/mfc/CMap.h"
#include "platform/mfc/MapHashers.h"

class CMapStringToPtr : public CHashMap<CString, LPCWSTR, void*, void*, CStringKeyHash>
{
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10);
};
