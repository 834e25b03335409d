/*
 * Presents a block of heap memory or a caller's buffer through the CFile interface. Reads and
 * writes share one position, a length and a capacity; when Write, Seek or SetLength needs more
 * capacity, GrowFile gets it through the virtual Alloc and Realloc. Position and length are
 * separate, so the position may lie past the end. Close drops the buffer and the grow size
 * together, so a closed file cannot grow until Attach sets a grow size again.
 */
#include "platform/mfc/base/CMemFile.h"

#include "platform/mfc/base/CException.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {
// Memory files never grow past this: a bigger request is a corrupt size, not data.
constexpr SIZE_T kMaxMemFile = SIZE_T(1) << 31;
}  // namespace

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(0), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(FALSE)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Virtual calls made during destruction stop at this class, so a derived class that overrides
    // Free has to call Close in its own destructor.
    if (m_lpBuffer)
        Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    // An owned buffer is released before it is replaced; a borrowed one is left to its owner.
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    m_nGrowBytes = nGrowBytes;
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = nGrowBytes != 0;
}

BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    // Clearing the pointer gives up ownership, so neither Close nor the destructor frees the
    // block. The grow size stays, so a growable file can be written again and starts a new block.
    m_lpBuffer = nullptr;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    return p;
}

BOOL CMemFile::Open(LPCWSTR, UINT, CFileException*)
{
    AfxThrowNotSupportedException();
}

BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    std::free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // Refusing a grow size of 0 here also keeps the division below from dividing by zero.
    if (m_nGrowBytes == 0 || dwNewLen > kMaxMemFile)
        AfxThrowMemoryException();
    SIZE_T newSize = m_nBufferSize;
    // Rounds up to a whole number of grow steps: with a step of 1024, a need of 1500 bytes gives
    // 2523 / 1024 * 1024 = 2048.
    if (newSize < dwNewLen)
        newSize = (dwNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    // The result goes to a local first, because a failed realloc leaves the old block allocated
    // and m_lpBuffer must still refer to it.
    BYTE* p = m_lpBuffer ? Realloc(m_lpBuffer, newSize) : Alloc(newSize);
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = newSize;
    m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Stopping at or past the end also keeps the unsigned subtraction below from wrapping round.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount)
        n = nCount;
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    SIZE_T end = m_nPosition + nCount;
    if (end > m_nBufferSize)
        GrowFile(end);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // A value other than begin or end counts from the current position.
    LONGLONG base = nFrom == begin ? 0 : nFrom == end ? LONGLONG(m_nFileSize) : LONGLONG(m_nPosition);
    LONGLONG pos = base + lOff;
    if (pos < 0 || ULONGLONG(pos) > kMaxMemFile)
        AfxThrowFileException(CFileException::badSeek);
    // Seeking past the end reserves capacity but leaves the length alone, so Read returns 0 there
    // until Write or SetLength extends the file.
    if (SIZE_T(pos) > m_nBufferSize)
        GrowFile(SIZE_T(pos));
    m_nPosition = SIZE_T(pos);
    return ULONGLONG(pos);
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > kMaxMemFile)
        AfxThrowMemoryException();
    if (dwNewLen > m_nBufferSize)
        GrowFile(SIZE_T(dwNewLen));
    // Cutting the file short pulls the position back to the new end.
    if (dwNewLen < m_nPosition)
        m_nPosition = SIZE_T(dwNewLen);
    m_nFileSize = SIZE_T(dwNewLen);
}

void CMemFile::Flush() {}

void CMemFile::Close()
{
    m_nGrowBytes = 0;
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

void CMemFile::Abort()
{
    Close();
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    rStatus.m_size = m_nFileSize;
    return TRUE;
}
