// A list of untyped pointers; it owns nothing they point to.
#pragma once

#include "platform/mfc/base/CList.h"

class CPtrList : public CList<void*, void*>
{
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR nBlockSize = 10);
};
