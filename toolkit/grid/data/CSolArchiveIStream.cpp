/*
 * Adapts a CArchive to IStream for code that persists itself through COM streams. Reads and writes
 * take the archive's own path and depend on its direction, while positioning and status calls go
 * to the CFile behind it and need one to be attached. Library exceptions are deleted where they
 * are caught and become an HRESULT. CopyTo is built on Read, so it follows the same direction
 * rule.
 */
#include "toolkit/grid/data/CSolArchiveIStream.h"

#include <cstring>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CFileStatus.h"

namespace {

constexpr BYTE kOwnsArchive = 1;
constexpr ULONG kCopyChunk = 4096;

// A status time as a FILETIME; left zero when the time cannot be converted.
void StatusTimeToFileTime(const CTime& time, FILETIME& out) {
  out = FILETIME();
  SYSTEMTIME st;
  // A time of 0 counts as not set; converted, it would show up as a date around the start of 1970.
  if (time.GetTime() == 0 || !time.GetAsSystemTime(st)) return;
  FILETIME ft;
  if (::SystemTimeToFileTime(&st, &ft)) out = ft;
}

}  // namespace

CSolArchiveIStream::CSolArchiveIStream(CArchive* pArchive, BOOL bOwnsArchive)
    : m_nRefs(1), m_pArchive(pArchive), m_nFlags(bOwnsArchive ? kOwnsArchive : 0) {}

CSolArchiveIStream::~CSolArchiveIStream() {
  // An archive that is not owned is left open and unflushed for its owner to finish.
  if (!(m_nFlags & kOwnsArchive) || !m_pArchive) return;
  try {
    if (m_pArchive->IsStoring()) m_pArchive->Flush();
    m_pArchive->Close();
  } catch (CException* e) {
    e->Delete();
    // Abort lets go of the file without throwing, so the delete below does not try to close it
    // again and throw out of the destructor.
    m_pArchive->Abort();
  }
  delete m_pArchive;
  m_pArchive = nullptr;
}

STDMETHODIMP CSolArchiveIStream::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_NOINTERFACE;
  // IStream derives from the other two interfaces, so one pointer answers all three.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) ||
      IsEqualIID(riid, IID_IStream)) {
    AddRef();
    *ppv = static_cast<IStream*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CSolArchiveIStream::AddRef() { return ULONG(++m_nRefs); }

STDMETHODIMP_(ULONG) CSolArchiveIStream::Release() {
  const LONG n = --m_nRefs;
  if (n == 0) delete this;
  return n > 0 ? ULONG(n) : 0;
}

STDMETHODIMP CSolArchiveIStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  // S_FALSE is a success code and *pcbRead stays untouched here, so a caller testing only FAILED
  // must preset its count, as CopyTo does.
  if (!m_pArchive || m_pArchive->IsStoring()) return S_FALSE;
  if (pcbRead) *pcbRead = 0;
  if (cb == 0) return S_OK;
  if (!pv) return E_INVALIDARG;
  try {
    // The archive may deliver fewer bytes than asked at the end of the data; that is still S_OK,
    // and only the count shows it.
    const UINT n = m_pArchive->Read(pv, cb);
    if (pcbRead) *pcbRead = n;
  } catch (CException* e) {
    e->Delete();
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (!m_pArchive || m_pArchive->IsLoading()) return S_FALSE;
  if (pcbWritten) *pcbWritten = 0;
  if (cb == 0) return S_OK;
  if (!pv) return E_INVALIDARG;
  try {
    m_pArchive->Write(pv, cb);
    // CArchive::Write returns no count: it takes all the bytes or throws, so cb is the full
    // figure.
    if (pcbWritten) *pcbWritten = cb;
  } catch (CException* e) {
    e->Delete();
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                                      ULARGE_INTEGER* plibNewPosition) {
  if (!m_pArchive || !m_pArchive->GetFile()) return S_FALSE;
  // STREAM_SEEK_CUR, and any origin not tested below, moves from the current position.
  UINT from = CFile::current;
  if (dwOrigin == STREAM_SEEK_SET)
    from = CFile::begin;
  else if (dwOrigin == STREAM_SEEK_END)
    from = CFile::end;
  try {
    const ULONGLONG pos = m_pArchive->GetFile()->Seek(dlibMove.QuadPart, from);
    // The whole position: its low half alone would misplace every stream past 2 GiB.
    if (plibNewPosition) plibNewPosition->QuadPart = pos;
  } catch (CException* e) {
    e->Delete();
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

// Succeeds without changing the size, so a caller that presizes its stream is not stopped.
STDMETHODIMP CSolArchiveIStream::SetSize(ULARGE_INTEGER) { return S_OK; }

STDMETHODIMP CSolArchiveIStream::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                        ULARGE_INTEGER* pcbWritten) {
  // Cleared before any check, so both counts are valid on every return, errors included.
  if (pcbRead) pcbRead->QuadPart = 0;
  if (pcbWritten) pcbWritten->QuadPart = 0;
  if (!pstm) return E_POINTER;
  if (cb.QuadPart == 0) return S_OK;
  BYTE buffer[kCopyChunk];
  ULONGLONG written = 0;
  while (written < cb.QuadPart) {
    const ULONGLONG left = cb.QuadPart - written;
    // For cb = 10000 and full transfers the passes ask for 4096, 4096 and 1808 bytes.
    const ULONG want = left < kCopyChunk ? ULONG(left) : kCopyChunk;
    ULONG got = 0;
    HRESULT hr = Read(buffer, want, &got);
    if (FAILED(hr)) return hr;
    // Reached at the end of the data, and also when the archive is storing: Read then gives
    // S_FALSE and got keeps its 0.
    if (got == 0) break;
    if (pcbRead) pcbRead->QuadPart += got;
    ULONG put = 0;
    hr = pstm->Write(buffer, got, &put);
    if (FAILED(hr)) return hr;
    // A target that claims more than it was given must not inflate the written count or end the
    // copy early.
    if (put > got) put = got;
    if (pcbWritten) pcbWritten->QuadPart += put;
    written += put;
    // A short write ends the copy with S_OK. The unwritten bytes have already left the archive:
    // with 4096 read and 1000 written, the counts differ by 3096.
    if (put < got) break;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Commit(DWORD) {
  if (!m_pArchive) return STG_E_ACCESSDENIED;
  // A loading archive, or one without a file, has nothing to flush.
  if (m_pArchive->IsLoading() || !m_pArchive->GetFile()) return S_OK;
  try {
    m_pArchive->GetFile()->Flush();
  } catch (CException* e) {
    e->Delete();
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Revert() { return E_NOTIMPL; }

STDMETHODIMP CSolArchiveIStream::LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD) {
  if (!m_pArchive || !m_pArchive->GetFile()) return STG_E_INVALIDFUNCTION;
  try {
    m_pArchive->GetFile()->LockRange(libOffset.QuadPart, cb.QuadPart);
  } catch (CException* e) {
    e->Delete();
    return STG_E_INVALIDFUNCTION;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD) {
  if (!m_pArchive || !m_pArchive->GetFile()) return STG_E_INVALIDFUNCTION;
  try {
    m_pArchive->GetFile()->UnlockRange(libOffset.QuadPart, cb.QuadPart);
  } catch (CException* e) {
    e->Delete();
    return STG_E_INVALIDFUNCTION;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Stat(STATSTG* pstatstg, DWORD) {
  if (!pstatstg) return E_INVALIDARG;
  if (!m_pArchive) return STG_E_ACCESSDENIED;
  // Zeroed first, so fields not set below, such as the name pointer, are null or zero even when no
  // file is attached or GetStatus fails.
  std::memset(pstatstg, 0, sizeof *pstatstg);
  pstatstg->type = STGTY_STREAM;
  pstatstg->grfMode = STGM_WRITE;
  CFile* file = m_pArchive->GetFile();
  if (!file) return S_OK;
  try {
    CFileStatus status;
    if (file->GetStatus(status)) {
      StatusTimeToFileTime(status.m_mtime, pstatstg->mtime);
      StatusTimeToFileTime(status.m_ctime, pstatstg->ctime);
      StatusTimeToFileTime(status.m_atime, pstatstg->atime);
      pstatstg->cbSize.QuadPart = file->GetLength();
    }
  } catch (CException* e) {
    e->Delete();
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

STDMETHODIMP CSolArchiveIStream::Clone(IStream**) { return E_NOTIMPL; }
