// An array of strings; archived as the count and each string's archive form.
#pragma once

#include "platform/mfc/base/CArray.h"

class CStringArray : public CArray<CString, LPCWSTR>
{
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray();
};
