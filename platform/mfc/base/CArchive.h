// A buffered binary stream over a CFile in the class library's archive format:
// numbers little-endian at their natural width, strings with a length prefix (and
// the marker 0xFFFE for UTF-16 text), objects and classes with 16-bit tags.
//
// Object tags: 0 a null pointer; 0xFFFF a new class (WORD schema, WORD name length,
// ASCII name) followed by the object; 0x8000 | n a class seen before as map entry n,
// followed by the object; n (below 0x7FFF) an object seen before. Entry numbers start
// at 1 and count classes and objects together in the order they first appear; past
// 0x7FFE the tag is 0x7FFF followed by a 32-bit number (0x80000000 | n for a class).
//
// Failures throw CArchiveException (format) or CFileException (the file).
#pragma once

#include "platform/mfc/base/CArchiveException.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

#include <unordered_map>
#include <vector>

class CDocument;

class CArchive
{
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive (flushing a storing one) unless bNoFlushOnDelete was given.
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being read (for classes with VERSIONABLE_SCHEMA);
    // reading it resets it to (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns fewer bytes at the end of the data; it does not throw.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Writes the buffer to the file (storing) or gives unread buffered bytes back to
    // the file by seeking (loading).
    void Flush();
    void Close();
    // Detaches from the file without flushing or throwing.
    void Abort();

    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // Registers an object as already written or read, so that later references to
    // it use its entry number.
    void MapObject(const CObject* pOb);
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);

    // Element counts: WORD below 0xFFFF, else 0xFFFF and a DWORD (and beyond that
    // 0xFFFFFFFF and a 64-bit count).
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // How many more bytes a load can deliver, when the file can tell; used to reject
    // counts and lengths that the data cannot hold before anything is allocated.
    ULONGLONG GetBytesLeft() const;

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(int i);
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(signed char ch);
    CArchive& operator<<(wchar_t ch);
    CArchive& operator<<(unsigned u);
    CArchive& operator<<(bool b);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(int& i);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(signed char& ch);
    CArchive& operator>>(wchar_t& ch);
    CArchive& operator>>(unsigned& u);
    CArchive& operator>>(bool& b);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    CDocument* m_pDocument;

private:
    template <typename T> CArchive& WriteValue(T value);
    template <typename T> CArchive& ReadValue(T& value);
    void FillBuffer(UINT nBytesNeeded);
    void CheckLoading() const;
    void CheckStoring() const;
    void WriteTag(DWORD nIndex, bool isClass);

    struct LoadEntry
    {
        void* pointer;  // CObject* or CRuntimeClass*
        bool isClass;
        UINT schema;
    };

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buffer;
    size_t m_nBufCur;  // next byte to read or free byte to write
    size_t m_nBufMax;  // end of valid data (loading)
    UINT m_nObjectSchema;
    DWORD m_nMapCount;
    int m_nDepth;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
};

// Strings: a CStringW as 0xFF, WORD 0xFFFE, then the length in characters (BYTE below
// 0xFF; else 0xFF and WORD below 0xFFFE; else 0xFF, 0xFFFF and DWORD below
// 0xFFFFFFFF; else 0xFF, 0xFFFF, 0xFFFFFFFF and a 64-bit length) and the UTF-16LE
// units; a CStringA the same without the marker. Either form reads into either string
// type, converting through the ANSI code page.
CArchive& operator<<(CArchive& ar, const CStringW& str);
CArchive& operator<<(CArchive& ar, const CStringA& str);
CArchive& operator>>(CArchive& ar, CStringW& str);
CArchive& operator>>(CArchive& ar, CStringA& str);
