/*
 * Saves and loads the array as a count followed by its objects in index order.
 */
#include "platform/mfc/base/CObArray.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)

CObArray::CObArray() = default;

void CObArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nSize));
        for (INT_PTR i = 0; i < m_nSize; ++i)
            ar << m_pData[i];
        return;
    }
    DWORD_PTR nNewSize = ar.ReadCount();
    AfxCheckArchiveCount(ar, nNewSize, 2);  // every element has at least its tag
    SetSize(INT_PTR(nNewSize), -1);
    INT_PTR i = 0;
    try {
        for (; i < INT_PTR(nNewSize); ++i)
            ar >> m_pData[i];
    } catch (...) {
        // At this point i counts the objects read in full, so trimming to it drops the slot whose
        // read failed and those after it.
        SetSize(i, -1);
        throw;
    }
}
