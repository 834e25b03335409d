// What CFile::GetStatus reports about a file.
#pragma once

#include "platform/mfc/base/CTime.h"

struct CFileStatus
{
    CTime m_ctime;  // creation
    CTime m_mtime;  // last modification
    CTime m_atime;  // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;  // low byte of the FILE_ATTRIBUTE_* flags
    WCHAR m_szFullName[MAX_PATH] = {};
};
