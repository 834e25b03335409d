// The base of the drawing objects: owns one GDI handle (pen, brush, font, bitmap,
// region, palette) and deletes it with the object.
//
// FromHandle answers a temporary object of the matching class for any handle. Temporary
// objects belong to the calling thread and are deleted when its message loop goes idle
// (or when the thread ends); keep the handle, not the pointer, across messages. There is
// no permanent handle map for drawing objects: GDI handles move freely between threads
// (render threads make bitmaps that the interface thread draws), and a per-thread map
// would hand out objects another thread has already deleted.
#pragma once

#include "platform/mfc/base/CObject.h"

class CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject();
    ~CGdiObject() override;

    HGDIOBJ m_hObject;

    operator HGDIOBJ() const { return GetSafeHandle(); }
    // The handle, or null when called through a null object pointer.
    HGDIOBJ GetSafeHandle() const;

    static CGdiObject* FromHandle(HGDIOBJ hObject);
    // How many handles wrappers own in the process (attached and not yet detached or
    // deleted; temporary wrappers own none), for checks that rebuilding leaks nothing.
    static LONG GetOwnedHandleCount();
    // Deletes the calling thread's temporary objects (their handles stay alive).
    static void DeleteTempMap();

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int nIndex);
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL UnrealizeObject();

    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }
};

// Registers a temporary object for the calling thread (used by the typed FromHandle).
CGdiObject* AfxGdiTempObject(HGDIOBJ hObject);
