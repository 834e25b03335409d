// The root of the class library's object family: run-time type information and
// serialisation through archives.
#pragma once

#include "platform/mfc/base/CRuntimeClass.h"

class CObject
{
public:
    // Slot order: run-time class, destructor, Serialize.
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// Writes an object with its class tag (CArchive::WriteObject).
CArchive& operator<<(CArchive& ar, const CObject* pOb);
// Reads any object (CArchive::ReadObject with no required class).
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);

// Checked downcast: null when the object is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object)                                                                 \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
