/*
 * Reads and writes typed binary data over a CFile through one buffer, including object graphs in
 * which a shared object is stored once. Scalars go through WriteValue and ReadValue; counts, tags
 * and string lengths are built on them. Classes and objects take numbers from one common sequence,
 * held in m_storeMap when storing and m_loadArray when loading, so both sides must number in the
 * same order. When storing, m_nBufCur is the fill level; when loading, the unread bytes lie
 * between m_nBufCur and m_nBufMax. Close settles the buffer with the file, while Abort drops it.
 */
#include "platform/mfc/base/CArchive.h"

#include "platform/mfc/base/CException.h"

#include <cstring>
#include <limits>

namespace {

// A tag starts with one word: 0 is null, 0xFFFF announces a class description, the high bit marks
// a class already numbered, and 0x7FFF says that a 32-bit tag follows. Short indices must stay
// below 0x7FFF: class index 0x7FFE becomes 0xFFFE, just short of the new-class tag.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// Keeps indices clear of the top bit, which marks classes in the 32-bit form.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
// Nesting of objects inside objects while reading; deeper data is hostile.
constexpr int kMaxDepth = 512;

}  // namespace

// The file is borrowed, not owned: it is never deleted here, and it must outlive the archive
// unless Close or Abort is called first.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pDocument(nullptr), m_pFile(pFile), m_nMode(nMode), m_nBufCur(0), m_nBufMax(0),
      m_nObjectSchema(UINT(-1)), m_nMapCount(1), m_nDepth(0)
{
    if (!pFile)
        AfxThrowInvalidArgException();
    // WriteValue and ReadValue need a whole scalar to fit in the buffer, so a tiny or negative
    // size is raised.
    if (nBufSize < 128)
        nBufSize = 128;
    m_buffer.resize(size_t(nBufSize));
    // It makes the array index equal to the object number, which is why m_nMapCount starts at 1.
    m_loadArray.push_back(LoadEntry{nullptr, false, 0});  // entry 0: the null pointer
}

// A destructor must not let an exception out, so a failed flush is swallowed here. Code that needs
// to know whether the data reached the file has to call Close itself. With bNoFlushOnDelete,
// unwritten bytes are dropped.
CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
            Abort();
        }
    }
}

BOOL CArchive::IsBufferEmpty() const
{
    return m_nBufCur >= m_nBufMax;
}

// The schema can be fetched once: reading it resets it to UINT(-1), which a second call then
// returns.
UINT CArchive::GetObjectSchema()
{
    UINT n = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return n;
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly,
                                 m_pFile ? m_pFile->GetFilePath().GetString() : nullptr);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly,
                                 m_pFile ? m_pFile->GetFilePath().GetString() : nullptr);
}

// For loading: the unread part of the buffer plus what the file holds beyond its current position.
ULONGLONG CArchive::GetBytesLeft() const
{
    ULONGLONG buffered = m_nBufMax - m_nBufCur;
    if (!m_pFile)
        return buffered;
    try {
        ULONGLONG len = m_pFile->GetLength();
        ULONGLONG pos = m_pFile->GetPosition();
        return buffered + (len > pos ? len - pos : 0);
    } catch (CException* e) {
        e->Delete();
        // A file that cannot tell its length counts as unlimited, so callers must still check how
        // much they really read.
        return std::numeric_limits<ULONGLONG>::max();
    }
}

// The request must not exceed the buffer size. With 3 bytes unread and 8 needed, the 3 move to the
// front and the file is read in behind them, as far as the buffer has room, until at least 8 are
// there.
void CArchive::FillBuffer(UINT nBytesNeeded)
{
    // Keep the unread tail, then read until the request is met or the file ends.
    size_t left = m_nBufMax - m_nBufCur;
    // The old and new places can overlap, which memcpy does not allow.
    if (left && m_nBufCur)
        std::memmove(m_buffer.data(), m_buffer.data() + m_nBufCur, left);
    m_nBufCur = 0;
    m_nBufMax = left;
    while (m_nBufMax < nBytesNeeded) {
        UINT n = m_pFile->Read(m_buffer.data() + m_nBufMax, UINT(m_buffer.size() - m_nBufMax));
        if (n == 0)
            break;
        m_nBufMax += n;
    }
    if (m_nBufMax < nBytesNeeded)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
}

// Returns fewer bytes than asked at the end of the file instead of throwing, unlike the scalar
// operators; the caller must compare the count.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    auto* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nBufCur >= m_nBufMax) {
            // The buffer is used up here, so reading past it directly cannot skip or reorder
            // bytes.
            m_nBufCur = m_nBufMax = 0;
            UINT want = nMax - done;
            if (want >= m_buffer.size()) {
                // Large reads go straight to the caller.
                UINT n = m_pFile->Read(out + done, want);
                if (n == 0)
                    break;
                done += n;
                continue;
            }
            UINT n = m_pFile->Read(m_buffer.data(), UINT(m_buffer.size()));
            if (n == 0)
                break;
            m_nBufMax = n;
        }
        size_t n = m_nBufMax - m_nBufCur;
        if (n > nMax - done)
            n = nMax - done;
        std::memcpy(out + done, m_buffer.data() + m_nBufCur, n);
        m_nBufCur += n;
        done += UINT(n);
    }
    return done;
}

// The buffer goes to the file only when it is full and more is waiting. With a 128-byte buffer
// holding 28, writing 250 copies 100, writes out, copies 128, writes out, and leaves 22 buffered.
void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    auto* in = static_cast<const BYTE*>(lpBuf);
    while (nMax) {
        size_t room = m_buffer.size() - m_nBufCur;
        if (room == 0) {
            m_pFile->Write(m_buffer.data(), UINT(m_nBufCur));
            m_nBufCur = 0;
            room = m_buffer.size();
        }
        size_t n = nMax < room ? nMax : room;
        std::memcpy(m_buffer.data() + m_nBufCur, in, n);
        m_nBufCur += n;
        in += n;
        nMax -= UINT(n);
    }
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        if (m_nBufCur) {
            m_pFile->Write(m_buffer.data(), UINT(m_nBufCur));
            m_nBufCur = 0;
        }
        m_pFile->Flush();
    } else if (m_nBufMax > m_nBufCur) {
        // Loading reads ahead, so the file is moved back to the first byte not yet consumed: with
        // 4096 bytes buffered and 100 used, it goes back 3996. Whoever uses the file next then
        // continues at the right place.
        m_pFile->Seek(-LONGLONG(m_nBufMax - m_nBufCur), CFile::current);
        m_nBufCur = m_nBufMax = 0;
    }
}

// The pointer is cleared only after Flush succeeds. If Flush throws, the file is still attached,
// and the destructor will try again unless Abort is called.
void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufCur = m_nBufMax = 0;
}

// A value is never split between two buffer loads: if the rest of the buffer is too small, it is
// written out first. The bytes are stored in memory order, without padding.
template <typename T> CArchive& CArchive::WriteValue(T value)
{
    CheckStoring();
    if (m_buffer.size() - m_nBufCur < sizeof(T)) {
        m_pFile->Write(m_buffer.data(), UINT(m_nBufCur));
        m_nBufCur = 0;
    }
    std::memcpy(m_buffer.data() + m_nBufCur, &value, sizeof(T));
    m_nBufCur += sizeof(T);
    return *this;
}

// Either the whole value is delivered or FillBuffer throws at the end of the data; there is no
// partial result.
template <typename T> CArchive& CArchive::ReadValue(T& value)
{
    CheckLoading();
    if (m_nBufMax - m_nBufCur < sizeof(T))
        FillBuffer(UINT(sizeof(T)));
    std::memcpy(&value, m_buffer.data() + m_nBufCur, sizeof(T));
    m_nBufCur += sizeof(T);
    return *this;
}

CArchive& CArchive::operator<<(BYTE by)
{
    return WriteValue(by);
}
CArchive& CArchive::operator<<(WORD w)
{
    return WriteValue(w);
}
// The cast fixes the stored size at four bytes, whatever the width of the type; the other casts
// below serve the same purpose. Changing one changes the file format.
CArchive& CArchive::operator<<(LONG l)
{
    return WriteValue(int32_t(l));
}
CArchive& CArchive::operator<<(DWORD dw)
{
    return WriteValue(uint32_t(dw));
}
CArchive& CArchive::operator<<(float f)
{
    return WriteValue(f);
}
CArchive& CArchive::operator<<(double d)
{
    return WriteValue(d);
}
CArchive& CArchive::operator<<(LONGLONG dwdw)
{
    return WriteValue(int64_t(dwdw));
}
CArchive& CArchive::operator<<(ULONGLONG dwdw)
{
    return WriteValue(uint64_t(dwdw));
}
CArchive& CArchive::operator<<(int i)
{
    return WriteValue(int32_t(i));
}
CArchive& CArchive::operator<<(short w)
{
    return WriteValue(int16_t(w));
}
CArchive& CArchive::operator<<(char ch)
{
    return WriteValue(uint8_t(ch));
}
CArchive& CArchive::operator<<(signed char ch)
{
    return WriteValue(int8_t(ch));
}
CArchive& CArchive::operator<<(wchar_t ch)
{
    return WriteValue(uint16_t(ch));
}
CArchive& CArchive::operator<<(unsigned u)
{
    return WriteValue(uint32_t(u));
}
// Stored as one byte, 0 or 1, independent of how the compiler represents bool.
CArchive& CArchive::operator<<(bool b)
{
    return WriteValue(uint8_t(b ? 1 : 0));
}

CArchive& CArchive::operator>>(BYTE& by)
{
    return ReadValue(by);
}
CArchive& CArchive::operator>>(WORD& w)
{
    return ReadValue(w);
}
CArchive& CArchive::operator>>(float& f)
{
    return ReadValue(f);
}
CArchive& CArchive::operator>>(double& d)
{
    return ReadValue(d);
}

// Reads into a local of the stored width first, so the caller's variable keeps its value if the
// read throws. The overloads below follow the same pattern.
CArchive& CArchive::operator>>(LONG& l)
{
    int32_t v;
    ReadValue(v);
    l = v;
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    uint32_t v;
    ReadValue(v);
    dw = v;
    return *this;
}

CArchive& CArchive::operator>>(LONGLONG& dwdw)
{
    int64_t v;
    ReadValue(v);
    dwdw = v;
    return *this;
}

CArchive& CArchive::operator>>(ULONGLONG& dwdw)
{
    uint64_t v;
    ReadValue(v);
    dwdw = v;
    return *this;
}

CArchive& CArchive::operator>>(int& i)
{
    int32_t v;
    ReadValue(v);
    i = v;
    return *this;
}

CArchive& CArchive::operator>>(short& w)
{
    int16_t v;
    ReadValue(v);
    w = v;
    return *this;
}

CArchive& CArchive::operator>>(char& ch)
{
    uint8_t v;
    ReadValue(v);
    ch = char(v);
    return *this;
}

CArchive& CArchive::operator>>(signed char& ch)
{
    int8_t v;
    ReadValue(v);
    ch = v;
    return *this;
}

CArchive& CArchive::operator>>(wchar_t& ch)
{
    uint16_t v;
    ReadValue(v);
    ch = wchar_t(v);
    return *this;
}

CArchive& CArchive::operator>>(unsigned& u)
{
    uint32_t v;
    ReadValue(v);
    u = v;
    return *this;
}

// Any non-zero byte counts as true; copying the raw byte into a bool could give it an invalid
// value.
CArchive& CArchive::operator>>(bool& b)
{
    uint8_t v;
    ReadValue(v);
    b = v != 0;
    return *this;
}

// Counterpart of WriteCount: an all-ones word or double word is not a count but says that the next
// larger form follows.
DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw = 0;
    *this >> dw;
    if (dw != 0xFFFFFFFF)
        return dw;
    ULONGLONG q = 0;
    *this >> q;
    return DWORD_PTR(q);
}

// Uses the shortest form that fits. 70000 is written as the word 0xFFFF and then a double word.
// 65535 needs the longer form too, because as a word it would be taken for the escape.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
        return;
    }
    *this << WORD(0xFFFF);
    if (ULONGLONG(dwCount) < 0xFFFFFFFFULL) {
        *this << DWORD(dwCount);
        return;
    }
    *this << DWORD(0xFFFFFFFF) << ULONGLONG(dwCount);
}

// Index 5 becomes the word 0x0005 for an object and 0x8005 for a class. From 0x7FFF on, the escape
// word and a double word are written, six bytes in all.
void CArchive::WriteTag(DWORD nIndex, bool isClass)
{
    if (nIndex < kBigObjectTag) {
        *this << WORD(isClass ? (kClassTag | nIndex) : nIndex);
    } else {
        *this << kBigObjectTag << DWORD(isClass ? (kBigClassTag | nIndex) : nIndex);
    }
}

// Gives an object a number without writing or reading anything, so that later references to it can
// be tags. Storing and loading must do this for the same object at the same point, or all later
// numbers shift.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (pOb && m_storeMap.emplace(pOb, m_nMapCount).second)
            ++m_nMapCount;
    } else {
        m_loadArray.push_back(LoadEntry{const_cast<CObject*>(pOb), false, 0});
        ++m_nMapCount;
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();  // the class was not declared serialisable
    // Classes and objects share this map, keyed by address.
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    *this << kNewClassTag;
    pClassRef->Store(*this);
    if (m_nMapCount >= kMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
    // The class takes its number after its description is written, just as ReadClass numbers it
    // after loading the description.
    m_storeMap.emplace(pClassRef, m_nMapCount++);
}

// Writes an object's content once and a tag for each repeat. In a fresh archive the first object
// of a class makes the class number 1 and itself 2; a second object of that class writes 0x8001
// and becomes 3; the first one again writes just 0x0002.
void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (!pOb) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    if (m_nMapCount >= kMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
    // The number must be taken before Serialize runs: an object that refers back to itself,
    // directly or through others, then writes a tag instead of recursing without end.
    m_storeMap.emplace(pOb, m_nMapCount++);
    // Serialize serves both directions and so is not const.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns the class of the object that follows. For a null or repeated object it returns null and
// hands the tag over in pObTag; a caller that passes no pObTag accepts only a class, and gets an
// exception otherwise.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    WORD wTag = 0;
    *this >> wTag;
    // A short tag is widened to the 32-bit layout, so one test covers both: 0x8001 becomes
    // 0x80000001. The new-class tag also gets the class bit and is told apart later by wTag.
    DWORD obTag;
    if (wTag == kBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & kClassTag) << 16) | (wTag & ~kClassTag);

    if (!(obTag & kBigClassTag)) {
        // Not a class: a null pointer or an object read before.
        if (!pObTag)
            AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == kNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef)
            AfxThrowArchiveException(CArchiveException::badClass, m_pFile->GetFilePath());
        // A versionable class accepts another schema number and can learn it through
        // GetObjectSchema; for other classes the stored number must match exactly.
        if (pClassRef->m_wSchema & VERSIONABLE_SCHEMA) {
            m_nObjectSchema = nSchema;
        } else if ((pClassRef->m_wSchema & 0xFFFF) != nSchema) {
            AfxThrowArchiveException(CArchiveException::badSchema, m_pFile->GetFilePath());
        }
        if (m_nMapCount >= kMaxMapCount)
            AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
        m_loadArray.push_back(LoadEntry{pClassRef, true, nSchema});
        ++m_nMapCount;
    } else {
        DWORD nClassIndex = obTag & ~kBigClassTag;
        // The index comes from the data, so it must lie within the array and name a class. Without
        // the isClass test, an object pointer could be cast to a class.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].pointer);
        nSchema = m_loadArray[nClassIndex].schema;
        if (pClassRef->m_wSchema & VERSIONABLE_SCHEMA)
            m_nObjectSchema = nSchema;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_pFile->GetFilePath());
    if (pSchema)
        *pSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// Gives back null, an object read earlier, or a new one. The archive keeps no ownership after
// success, and a shared object is returned with the same pointer each time, so the caller must
// take care to delete it once.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        if (obTag == kNullTag)
            return nullptr;
        // Index 0 is handled above. An entry whose pointer is null, such as an object whose
        // reading failed, cannot be referred to.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass || !m_loadArray[obTag].pointer)
            AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
        auto* pOb = static_cast<CObject*>(m_loadArray[obTag].pointer);
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_pFile->GetFilePath());
        return pOb;
    }
    // Each level uses stack through Serialize, so the depth is bounded: 512 nested objects are
    // accepted and the next one throws.
    if (m_nDepth >= kMaxDepth)
        AfxThrowArchiveException(CArchiveException::genericException, m_pFile->GetFilePath());
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        AfxThrowArchiveException(CArchiveException::badClass, m_pFile->GetFilePath());
    if (m_nMapCount >= kMaxMapCount) {
        delete pOb;
        AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
    }
    // An index is kept, not a reference, because nested reads append to the array and may move it.
    // The entry is made before Serialize, in step with WriteObject, so that references back to
    // this object resolve.
    size_t index = m_loadArray.size();
    m_loadArray.push_back(LoadEntry{pOb, false, nSchema});
    ++m_nMapCount;
    UINT nSaved = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m_nDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // A half-read object is never handed out; the archive is unusable afterwards.
        --m_nDepth;
        // Clearing the entry keeps a later tag from reaching the deleted object.
        m_loadArray[index].pointer = nullptr;
        delete pOb;
        throw;
    }
    --m_nDepth;
    m_nObjectSchema = nSaved;
    return pOb;
}

namespace {

// The length prefix shared by both string forms. nCharSize becomes 2 after the UTF-16
// marker.
ULONGLONG ReadStringLength(CArchive& ar, int& nCharSize)
{
    // A first byte below 0xFF is the length itself; otherwise wider forms follow. For 300 wide
    // characters the values are 0xFF, 0xFFFE, 0xFF, 0x012C: the marker switches the character
    // size, and the length then starts afresh with its own byte.
    nCharSize = 1;
    BYTE b = 0;
    ar >> b;
    if (b < 0xFF)
        return b;
    WORD w = 0;
    ar >> w;
    if (w == 0xFFFE) {
        nCharSize = 2;
        ar >> b;
        if (b < 0xFF)
            return b;
        ar >> w;
    }
    if (w < 0xFFFF)
        return w;
    DWORD dw = 0;
    ar >> dw;
    if (dw < 0xFFFFFFFF)
        return dw;
    ULONGLONG q = 0;
    ar >> q;
    return q;
}

// The length counts characters, not bytes. The word form ends below 0xFFFE because that value is
// the UTF-16 marker, so a length of exactly 0xFFFE takes the double-word form.
void WriteStringLength(CArchive& ar, ULONGLONG nLength, bool unicode)
{
    if (unicode)
        ar << BYTE(0xFF) << WORD(0xFFFE);
    if (nLength < 0xFF) {
        ar << BYTE(nLength);
    } else if (nLength < 0xFFFE) {
        ar << BYTE(0xFF) << WORD(nLength);
    } else if (nLength < 0xFFFFFFFFULL) {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(nLength);
    } else {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(0xFFFFFFFF) << ULONGLONG(nLength);
    }
}

// Reads the characters of a string whose prefix has been read; the length is checked
// against what the data can still hold before the buffer is allocated.
template <typename C> void ReadChars(CArchive& ar, ULONGLONG nLength, CStringT<C>& out)
{
    // The fixed limit also keeps the byte count in range: 0x3FFFFFFF two-byte characters make
    // 0x7FFFFFFE bytes. It is the only bound when the file cannot tell its length.
    if (nLength > ULONGLONG(0x3FFFFFFF) || nLength * sizeof(C) > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile,
                                 ar.GetFile() ? ar.GetFile()->GetFilePath().GetString() : nullptr);
    int n = int(nLength);
    C* p = out.GetBufferSetLength(n);
    UINT bytes = UINT(n * sizeof(C));
    // The data can still end early, for example when the length was unknown; the string is then
    // emptied so that no partly filled text remains.
    if (ar.Read(p, bytes) != bytes) {
        out.Empty();
        AfxThrowArchiveException(CArchiveException::endOfFile,
                                 ar.GetFile() ? ar.GetFile()->GetFilePath().GetString() : nullptr);
    }
    out.ReleaseBuffer(n);
}

}  // namespace

// The marker is written even for an empty string, which takes four bytes: 0xFF, the word 0xFFFE
// and a zero length.
CArchive& operator<<(CArchive& ar, const CStringW& str)
{
    WriteStringLength(ar, ULONGLONG(str.GetLength()), true);
    ar.Write(str.GetString(), UINT(str.GetLength()) * sizeof(wchar_t));
    return ar;
}

CArchive& operator<<(CArchive& ar, const CStringA& str)
{
    WriteStringLength(ar, ULONGLONG(str.GetLength()), false);
    ar.Write(str.GetString(), UINT(str.GetLength()));
    return ar;
}

// Accepts both stored forms. Narrow text is read in full first and converted by the assignment, so
// str keeps its old value if that read fails.
CArchive& operator>>(CArchive& ar, CStringW& str)
{
    int nCharSize = 1;
    ULONGLONG n = ReadStringLength(ar, nCharSize);
    if (nCharSize == 2) {
        ReadChars(ar, n, str);
    } else {
        CStringA narrow;
        ReadChars(ar, n, narrow);
        str = narrow;
    }
    return ar;
}

// The mirror case: text stored as UTF-16 is read wide and then converted, which can lose
// characters that the narrow code page lacks.
CArchive& operator>>(CArchive& ar, CStringA& str)
{
    int nCharSize = 1;
    ULONGLONG n = ReadStringLength(ar, nCharSize);
    if (nCharSize == 1) {
        ReadChars(ar, n, str);
    } else {
        CStringW wide;
        ReadChars(ar, n, wide);
        str = wide;
    }
    return ar;
}
