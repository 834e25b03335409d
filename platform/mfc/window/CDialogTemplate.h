// A copy of a dialog template in global memory that can be read and changed before a dialog
// is made from it: its font above all (a copy whose old dialog font gives way to another face
// or size). The copy belongs to the object until it is detached.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

class CDialogTemplate : public CObject
{
public:
    // A copy of pTemplate, which must be a whole template (from a resource or another copy);
    // empty for null or a template that cannot be read.
    explicit CDialogTemplate(const DLGTEMPLATE* pTemplate = nullptr);
    ~CDialogTemplate() override;
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    // Copies the template held in the cb bytes at pTemplate; FALSE (keeping the copy held) when
    // the template does not fit in them.
    BOOL SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb);
    // The font the copy names; FALSE when it names none or there is no copy.
    BOOL GetFont(CString& strFaceName, WORD& nFontSize) const;
    // Gives the copy this font (adding DS_SETFONT when it had none); the items are kept.
    BOOL SetFont(LPCWSTR lpFaceName, WORD nFontSize);
    // The copy's handle, which the caller frees with GlobalFree; the object is empty afterwards.
    HGLOBAL Detach();

    // The font a whole template names.
    static BOOL GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize);
    // The length of a whole template in bytes, 0 when it cannot be read.
    static UINT GetTemplateSize(const DLGTEMPLATE* pTemplate);

    HGLOBAL m_hTemplate;
    DWORD m_dwTemplateSize;

private:
    void Free();
};
