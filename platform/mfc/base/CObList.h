// A list of CObject pointers; it owns nothing they point to. Archived as the count and
// each object with its class tag.
#pragma once

#include "platform/mfc/base/CList.h"

class CObList : public CList<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(INT_PTR nBlockSize = 10);
    void Serialize(CArchive& ar) override;
};
