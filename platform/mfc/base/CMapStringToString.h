// A map from strings to strings (keys compared exactly); archived as the count and the key and value strings
// in iteration order.
#pragma once

#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/MapHashers.h"

class CMapStringToString : public CHashMap<CString, LPCWSTR, CString, LPCWSTR, CStringKeyHash>
{
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10);
};
