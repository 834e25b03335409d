// A map from strings (compared exactly) to pointers; it owns nothing they point to.
#pragma once

#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/MapHashers.h"

class CMapStringToPtr : public CHashMap<CString, LPCWSTR, void*, void*, CStringKeyHash>
{
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10);
};
