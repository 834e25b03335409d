/*
 * Keeps a linked list of class descriptors and uses it to find classes by name, create objects and
 * answer type questions. AFX_CLASSINIT objects link their descriptors in during static
 * initialisation, so a lookup finds only classes registered by then. Type tests need no names:
 * they follow the base class pointers from an object's own descriptor. Store and Load carry a
 * class through an archive by schema and name.
 */
#include "platform/mfc/base/CObject.h"

#include "platform/mfc/base/CArchive.h"

#include <cstring>

namespace {

// A function-local static is initialised before its first use, so registration works whatever
// order the source files' static objects are constructed in.
CRuntimeClass*& ClassRegistry()
{
    static CRuntimeClass* head = nullptr;
    return head;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    // New classes go in at the head, so of two with the same name FromName finds the one
    // registered last.
    pNewClass->m_pNextClass = ClassRegistry();
    ClassRegistry() = pNewClass;
}

CObject* CRuntimeClass::CreateObject()
{
    // Classes without a factory function, such as CObject itself, cannot be created by name.
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    for (CRuntimeClass* p = ClassRegistry(); p; p = p->m_pNextClass)
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    char name[256];
    size_t i = 0;
    for (; lpszClassName[i]; ++i) {
        // Keeps one byte for the terminator, so at most 255 characters fit. A longer or non-ASCII
        // name counts as not found rather than being cut short.
        if (i + 1 >= sizeof name || lpszClassName[i] > 0x7F)
            return nullptr;  // class names are short ASCII identifiers
        name[i] = char(lpszClassName[i]);
    }
    name[i] = 0;
    return FromName(name);
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    WORD nLen = WORD(std::strlen(m_lpszClassName));
    // Load reads these fields back in the same order: schema, length, then the name without a
    // terminator.
    ar << WORD(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    char name[64];
    // The length is tested before the read so that the name and its terminator fit the buffer: 63
    // characters at most. The schema is handed back even when the class is not found.
    if (nLen >= sizeof name || ar.Read(name, nLen) != nLen) {
        *pwSchemaNum = wSchema;
        return nullptr;
    }
    name[nLen] = 0;
    *pwSchemaNum = wSchema;
    return FromName(name);
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

CObject::~CObject() = default;

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}
