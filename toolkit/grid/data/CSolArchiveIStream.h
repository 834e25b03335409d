// An IStream over a class-library archive, so that stream-based persistence (a variant cell's
// VARIANT object) reads from and writes to the archive that is serialising the cell. Reads
// and writes go through the archive's buffer; seeking, flushing, locking and the status go to
// the archive's CFile. Exceptions of the class library become the stream's error codes.
// Positions and locked ranges are 64-bit throughout.
#pragma once

#include <objidl.h>
#include <windows.h>

class CArchive;

class CSolArchiveIStream : public IStream {
public:
  // With bOwnsArchive the stream flushes (when storing), closes and deletes the archive when it
  // goes.
  CSolArchiveIStream(CArchive* pArchive, BOOL bOwnsArchive);

  // IUnknown, ISequentialStream, IStream, in their slot order.
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) override;
  STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) override;
  // Copies at most cb bytes: every pass asks for no more than what remains of cb, and the
  // counts returned are the bytes really moved.
  STDMETHOD(CopyTo)
  (IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
  STDMETHOD(Commit)(DWORD grfCommitFlags) override;
  STDMETHOD(Revert)() override;
  STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) override;
  STDMETHOD(Clone)(IStream** ppstm) override;

  virtual ~CSolArchiveIStream();

  CArchive* GetArchive() const { return m_pArchive; }

  CSolArchiveIStream(const CSolArchiveIStream&) = delete;
  CSolArchiveIStream& operator=(const CSolArchiveIStream&) = delete;

private:
  LONG m_nRefs;
  CArchive* m_pArchive;
  BYTE m_nFlags;  // bit 0: the stream owns the archive
};
