/*
 * Keeps one checked copy of a dialog template in movable global memory. The kv::mfc functions
 * measure, read and rewrite the bytes; the methods here lock the handle around that work, and a
 * new copy gets in only through SetTemplate. The handle and its size change together, and both are
 * zero while nothing is held.
 */
#include "platform/mfc/window/CDialogTemplate.h"

#include <cstring>
#include <string>

#include "platform/mfc/rules/DialogTemplateBytes.h"

namespace {

// Templates come from resources and are small; a template claiming more is not read.
constexpr size_t kMaxTemplateBytes = 1u << 20;

const uint8_t* Bytes(const void* p)
{
    return static_cast<const uint8_t*>(p);
}

// The outputs are written only when a font was found, so on FALSE the caller's values stand.
BOOL FontOf(const uint8_t* data, size_t size, CString& strFaceName, WORD& nFontSize)
{
    const auto font = kv::mfc::ReadDialogTemplateFont(data, size);
    if (!font)
        return FALSE;
    strFaceName = CString(reinterpret_cast<const wchar_t*>(font->face.c_str()));
    nFontSize = font->pointSize;
    return TRUE;
}

}  // namespace

CDialogTemplate::CDialogTemplate(const DLGTEMPLATE* pTemplate) : m_hTemplate(nullptr), m_dwTemplateSize(0)
{
    if (pTemplate)
        SetTemplate(pTemplate, GetTemplateSize(pTemplate));
}

CDialogTemplate::~CDialogTemplate()
{
    Free();
}

void CDialogTemplate::Free()
{
    if (m_hTemplate)
        ::GlobalFree(m_hTemplate);
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
}

UINT CDialogTemplate::GetTemplateSize(const DLGTEMPLATE* pTemplate)
{
    if (!pTemplate)
        return 0;
    // No length comes with the pointer, so kMaxTemplateBytes (1,048,576) bounds the scan instead.
    const auto size = kv::mfc::DialogTemplateSize(Bytes(pTemplate), kMaxTemplateBytes);
    return size ? UINT(*size) : 0;
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb)
{
    if (!pTemplate || cb == 0)
        return FALSE;
    // The measured size, not cb, is what gets copied: a 420-byte template passed with cb 500 takes
    // 420 bytes.
    const auto size = kv::mfc::DialogTemplateSize(Bytes(pTemplate), cb);
    if (!size)
        return FALSE;
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, *size);
    void* p = hCopy ? ::GlobalLock(hCopy) : nullptr;
    if (!p) {
        if (hCopy)
            ::GlobalFree(hCopy);
        return FALSE;
    }
    std::memcpy(p, pTemplate, *size);
    ::GlobalUnlock(hCopy);
    // The old copy is freed only once the new one is complete, so each failure above leaves it in
    // place.
    Free();
    m_hTemplate = hCopy;
    m_dwTemplateSize = DWORD(*size);
    return TRUE;
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const
{
    const void* p = m_hTemplate ? ::GlobalLock(m_hTemplate) : nullptr;
    if (!p)
        return FALSE;
    const BOOL bResult = FontOf(Bytes(p), m_dwTemplateSize, strFaceName, nFontSize);
    ::GlobalUnlock(m_hTemplate);
    return bResult;
}

BOOL CDialogTemplate::GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize)
{
    const UINT size = GetTemplateSize(pTemplate);
    return size ? FontOf(Bytes(pTemplate), size, strFaceName, nFontSize) : FALSE;
}

BOOL CDialogTemplate::SetFont(LPCWSTR lpFaceName, WORD nFontSize)
{
    const void* p = m_hTemplate ? ::GlobalLock(m_hTemplate) : nullptr;
    if (!p || !lpFaceName)
        return FALSE;
    const std::u16string face(reinterpret_cast<const char16_t*>(lpFaceName));
    const auto copy = kv::mfc::SetDialogTemplateFont(Bytes(p), m_dwTemplateSize, face, nFontSize);
    ::GlobalUnlock(m_hTemplate);
    if (copy.empty())
        return FALSE;
    // The handle had to be unlocked first because SetTemplate frees it; the changed bytes live in
    // their own buffer until this returns.
    return SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(copy.data()), UINT(copy.size()));
}

HGLOBAL CDialogTemplate::Detach()
{
    // Clearing the members keeps the destructor from freeing a handle the caller now owns.
    HGLOBAL h = m_hTemplate;
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
    return h;
}
