// A list of strings; archived as the count and each string's archive form.
#pragma once

#include "platform/mfc/base/CList.h"

class CStringList : public CList<CString, LPCWSTR>
{
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(INT_PTR nBlockSize = 10);
};
