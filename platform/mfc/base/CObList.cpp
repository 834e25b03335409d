/*
 * Saves and loads the list as a count followed by its objects from head to tail.
 */
#include "platform/mfc/base/CObList.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(INT_PTR nBlockSize) : CList<CObject*, CObject*>(nBlockSize) {}

void CObList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nCount));
        for (CNode* p = m_pNodeHead; p; p = p->pNext)
            ar << p->data;
        return;
    }
    DWORD_PTR nNewCount = ar.ReadCount();
    AfxCheckArchiveCount(ar, nNewCount, 2);
    for (DWORD_PTR i = 0; i < nNewCount; ++i) {
        CObject* pOb = nullptr;
        ar >> pOb;
        // An object joins the list only after its read succeeded; entries already in the list stay
        // in front.
        AddTail(pOb);
    }
}
