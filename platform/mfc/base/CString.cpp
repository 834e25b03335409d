/*
 * Implements one string template for narrow and wide text and instantiates it for char and
 * wchar_t. m_pszData points at the characters, with a Header holding length and capacity in front
 * of them; an empty string can point at a static text shared by its character type. Code that
 * writes first calls PrepareWrite for a private buffer that is large enough, and SetLength then
 * records a new length and its terminator. Text of the other width is converted and then assigned.
 * Copies are deep, so two strings do not share a heap buffer.
 */
#include "platform/mfc/base/CString.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/StringFormatter.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Null counts as length 0, which lets callers pass null through to Assign or Append.
size_t Length(const char* p)
{
    return p ? std::strlen(p) : 0;
}
size_t Length(const wchar_t* p)
{
    return p ? std::wcslen(p) : 0;
}

// Accepts the blank and codes 9 to 13, tab to carriage return. Bytes of 0x80 and above fall
// outside whether char is signed or not.
bool IsSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool IsSpace(wchar_t c)
{
    // ASCII is decided here without a system call; other characters are classified by Windows.
    if (c < 0x80)
        return c == L' ' || (c >= 9 && c <= 13);
    WORD type = 0;
    return ::GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_SPACE);
}

// Narrow strings are multi-byte in the ANSI code page: only ASCII letters change case,
// so the bytes of a double-byte character are never touched.
char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The parameter is a copy, so the system call can change it in place.
wchar_t ToUpper(wchar_t c)
{
    if (c < 0x80)
        return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
    ::CharUpperBuffW(&c, 1);
    return c;
}

wchar_t ToLower(wchar_t c)
{
    if (c < 0x80)
        return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
    ::CharLowerBuffW(&c, 1);
    return c;
}

// Goes through unsigned char so that bytes from 0x80 up sort after ASCII: 0xE9 counts as 233, not
// -23, where char is signed.
unsigned Unit(char c)
{
    return static_cast<unsigned char>(c);
}
unsigned Unit(wchar_t c)
{
    return static_cast<unsigned>(c);
}

// Stops at the terminator of the set, so a zero character is never found in it.
template <typename C> const C* FindChar(const C* set, C c)
{
    for (; *set; ++set)
        if (*set == c)
            return set;
    return nullptr;
}

// CompareString returns 1, 2 or 3 for less, equal or greater, and subtracting CSTR_EQUAL (2) turns
// these into -1, 0 and 1. A failed call returns 0 and so comes out as -2.
int CollateStrings(const wchar_t* a, const wchar_t* b, DWORD flags)
{
    return ::CompareStringW(::GetThreadLocale(), flags, a, -1, b, -1) - CSTR_EQUAL;
}

int CollateStrings(const char* a, const char* b, DWORD flags)
{
    return ::CompareStringA(::GetThreadLocale(), flags, a, -1, b, -1) - CSTR_EQUAL;
}

// Converts between widths through the thread's ANSI code page.
std::wstring ConvertText(const char* p, int len)
{
    // Zero must be caught here, because the system call rejects a length of 0.
    if (len <= 0)
        return std::wstring();
    // The first call only measures. As len is explicit, no terminator is counted and embedded
    // zeros are converted like other characters.
    int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, p, len, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, p, len, &w[0], n);
    return w;
}

std::string ConvertText(const wchar_t* p, int len)
{
    if (len <= 0)
        return std::string();
    int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, p, len, nullptr, 0, nullptr, nullptr);
    std::string a(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_THREAD_ACP, 0, p, len, &a[0], n, nullptr, nullptr);
    return a;
}

// The string-table entry nID of a module: entries live in blocks of 16, each a 16-bit
// length followed by that many UTF-16 code units.
bool FindStringResource(HINSTANCE hInst, UINT nID, const wchar_t** ppText, int* pLen)
{
    // Blocks are numbered from 1 and the low four bits pick the entry: nID 35 is entry 3 of block
    // 3. Resource type 6 is the string table.
    HRSRC hRes = ::FindResourceW(hInst, MAKEINTRESOURCEW((nID >> 4) + 1), MAKEINTRESOURCEW(6));
    if (!hRes)
        return false;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
    DWORD cb = ::SizeofResource(hInst, hRes);
    auto p = static_cast<const WORD*>(hGlobal ? ::LockResource(hGlobal) : nullptr);
    if (!p)
        return false;
    const WORD* end = p + cb / sizeof(WORD);
    // Entries have varying lengths, so the ones before the wanted entry must be walked. The bound
    // is checked before each length is read.
    for (UINT i = 0; i < (nID & 15); ++i) {
        if (p >= end)
            return false;
        // Skips the length word and the text it counts.
        p += 1 + *p;
    }
    // An entry of length 0 marks an unused id and counts as not found. The last test makes sure
    // that the whole text lies within the resource.
    if (p >= end || *p == 0 || p + 1 + *p > end)
        return false;
    *ppText = reinterpret_cast<const wchar_t*>(p + 1);
    *pLen = *p;
    // The text points into the module's resource and has no terminator, so callers must use the
    // length and must not free it.
    return true;
}

// Windows message inserts (%1, %2!d!) through the system formatter.
std::wstring FormatMessageText(const wchar_t* format, va_list* args)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of a pointer to the pointer. The buffer has to go back through
    // LocalFree. On failure it stays null and the result is empty.
    LPWSTR buffer = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                               reinterpret_cast<LPWSTR>(&buffer), 0, args);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer)
        ::LocalFree(buffer);
    return text;
}

std::string FormatMessageText(const char* format, va_list* args)
{
    LPSTR buffer = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                               reinterpret_cast<LPSTR>(&buffer), 0, args);
    std::string text(buffer ? buffer : "", n);
    if (buffer)
        ::LocalFree(buffer);
    return text;
}

}  // namespace

// The header sits directly before the text, as in a heap block, so length and capacity of an empty
// string read as 0 without a special case. This static text must not be written to or freed;
// Release recognises it by its address.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::EmptyData()
{
    struct Nil
    {
        Header header;
        T text[2];
    };
    static Nil nil = {{0, 0}, {0, 0}};
    return nil.text;
}

template <typename T> CStringT<T>::CStringT() noexcept : m_pszData(EmptyData()) {}

template <typename T> CStringT<T>::CStringT(const CStringT& other) : m_pszData(EmptyData())
{
    Assign(other.m_pszData, other.GetLength());
}

// Takes over the buffer and leaves the source as a valid empty string.
template <typename T> CStringT<T>::CStringT(CStringT&& other) noexcept : m_pszData(other.m_pszData)
{
    other.m_pszData = EmptyData();
}

// A pointer value below 0x10000 is taken as a string resource id and loaded, leaving an empty
// string if the id is not found. Null gives an empty string.
template <typename T> CStringT<T>::CStringT(PCXSTR psz) : m_pszData(EmptyData())
{
    if (psz && IS_INTRESOURCE(psz))
        LoadString(UINT(reinterpret_cast<UINT_PTR>(psz)));
    else
        Assign(psz, int(Length(psz)));
}

template <typename T> CStringT<T>::CStringT(PCYSTR psz) : m_pszData(EmptyData())
{
    if (psz && IS_INTRESOURCE(psz))
        LoadString(UINT(reinterpret_cast<UINT_PTR>(psz)));
    else
        AssignOther(psz, int(Length(psz)));
}

template <typename T> CStringT<T>::CStringT(PCXSTR pch, int nLength) : m_pszData(EmptyData())
{
    Assign(pch, nLength);
}

template <typename T> CStringT<T>::CStringT(PCYSTR pch, int nLength) : m_pszData(EmptyData())
{
    AssignOther(pch, nLength);
}

// A repeat count of zero or less gives an empty string.
template <typename T> CStringT<T>::CStringT(XCHAR ch, int nRepeat) : m_pszData(EmptyData())
{
    if (nRepeat > 0) {
        PXSTR p = PrepareWrite(nRepeat);
        for (int i = 0; i < nRepeat; ++i)
            p[i] = ch;
        SetLength(nRepeat);
    }
}

template <typename T> CStringT<T>::CStringT(const CStringT<YCHAR>& other) : m_pszData(EmptyData())
{
    AssignOther(other.GetString(), other.GetLength());
}

template <typename T> CStringT<T>::~CStringT()
{
    Release();
}

// Falls back to the shared empty text after freeing, so the string stays usable and a second call
// does nothing.
template <typename T> void CStringT<T>::Release() noexcept
{
    if (m_pszData != EmptyData())
        std::free(GetHeader());
    m_pszData = EmptyData();
}

// Returns a private buffer with room for nLength characters and a terminator, keeping the current
// text. It does not change the length; callers do that with SetLength. The buffer may move, so
// pointers taken earlier into the text become invalid.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::PrepareWrite(int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    Header* h = GetHeader();
    if (!IsShared() && h->nAllocLength >= nLength)
        return m_pszData;
    // Keeps the byte size of header, text and terminator within the range of int.
    constexpr int kMax = int((INT_MAX - sizeof(Header)) / sizeof(T)) - 2;
    if (nLength > kMax)
        AfxThrowMemoryException();
    int nAlloc = nLength;
    if (!IsShared()) {
        // Grow by half again so that repeated appends stay linear.
        long long grown = (long long)h->nAllocLength + h->nAllocLength / 2;
        // With capacity 8, a request for 9 gets 12, while a request for 20 gets exactly 20.
        if (grown > nAlloc)
            nAlloc = grown > kMax ? kMax : int(grown);
    }
    if (nAlloc < 8)
        nAlloc = 8;
    auto* fresh = static_cast<Header*>(std::malloc(sizeof(Header) + (size_t(nAlloc) + 1) * sizeof(T)));
    if (!fresh)
        AfxThrowMemoryException();
    fresh->nAllocLength = nAlloc;
    fresh->nDataLength = h->nDataLength;
    PXSTR text = reinterpret_cast<PXSTR>(fresh + 1);
    // The extra character is the terminator. This copy must come before Release, which frees the
    // old text.
    std::memcpy(text, m_pszData, (size_t(h->nDataLength) + 1) * sizeof(T));
    Release();
    m_pszData = text;
    return m_pszData;
}

// Does not check capacity: for a private buffer the caller must already have made room for
// nLength. Shared text is left alone for length 0 and replaced by a private buffer otherwise.
template <typename T> void CStringT<T>::SetLength(int nLength)
{
    if (IsShared()) {
        if (nLength == 0)
            return;
        PrepareWrite(nLength);
    }
    GetHeader()->nDataLength = nLength;
    m_pszData[nLength] = 0;
}

// Null or a length of zero or less empties the string. Embedded zeros are copied, as only the
// length counts.
template <typename T> void CStringT<T>::Assign(PCXSTR pch, int nLength)
{
    if (!pch || nLength <= 0) {
        Empty();
        return;
    }
    // Without this test PrepareWrite could free the buffer that pch points into before it is read.
    if (pch >= m_pszData && pch <= m_pszData + GetLength()) {
        // The source lies inside this string: copy it first.
        CStringT copy(pch, nLength);
        *this = std::move(copy);
        return;
    }
    PXSTR p = PrepareWrite(nLength);
    std::memcpy(p, pch, size_t(nLength) * sizeof(T));
    SetLength(nLength);
}

template <typename T> void CStringT<T>::AssignOther(PCYSTR pch, int nLength)
{
    if (!pch || nLength <= 0) {
        Empty();
        return;
    }
    // The converted length can differ from nLength, so the size of the result is what gets
    // assigned.
    auto converted = ConvertText(pch, nLength);
    Assign(converted.data(), int(converted.size()));
}

template <typename T> CStringT<T>& CStringT<T>::operator=(const CStringT& other)
{
    if (this != &other)
        Assign(other.m_pszData, other.GetLength());
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(CStringT&& other) noexcept
{
    // On self-assignment Release would free the very text that is about to be taken over.
    if (this != &other) {
        Release();
        m_pszData = other.m_pszData;
        other.m_pszData = EmptyData();
    }
    return *this;
}

// Unlike the constructor, this does not treat small pointer values as resource ids.
template <typename T> CStringT<T>& CStringT<T>::operator=(PCXSTR psz)
{
    Assign(psz, int(Length(psz)));
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(PCYSTR psz)
{
    AssignOther(psz, int(Length(psz)));
    return *this;
}

// A zero character gives a string of length 1, because the length is passed explicitly.
template <typename T> CStringT<T>& CStringT<T>::operator=(XCHAR ch)
{
    Assign(&ch, 1);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(const CStringT<YCHAR>& other)
{
    AssignOther(other.GetString(), other.GetLength());
    return *this;
}

template <typename T> void CStringT<T>::Append(PCXSTR psz, int nLength)
{
    if (!psz || nLength <= 0)
        return;
    int old = GetLength();
    // The sum is formed in 64 bits so that it cannot overflow before it is compared.
    if ((long long)old + nLength > INT_MAX / 2)
        AfxThrowMemoryException();
    // Handles appending a string to itself: growing could free psz, so the source is copied first.
    // The inner call then reads from another buffer and does not come back here.
    if (psz >= m_pszData && psz <= m_pszData + old) {
        CStringT copy(psz, nLength);
        Append(copy.m_pszData, nLength);
        return;
    }
    PXSTR p = PrepareWrite(old + nLength);
    std::memcpy(p + old, psz, size_t(nLength) * sizeof(T));
    SetLength(old + nLength);
}

template <typename T> void CStringT<T>::AppendChar(XCHAR ch)
{
    Append(&ch, 1);
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(const CStringT& str)
{
    Append(str.m_pszData, str.GetLength());
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(PCXSTR psz)
{
    Append(psz, int(Length(psz)));
    return *this;
}

// Converts through the constructor, so a resource id is accepted here too.
template <typename T> CStringT<T>& CStringT<T>::operator+=(PCYSTR psz)
{
    CStringT converted(psz);
    return *this += converted;
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(XCHAR ch)
{
    AppendChar(ch);
    return *this;
}

template <typename T> int CStringT<T>::GetLength() const noexcept
{
    return GetHeader()->nDataLength;
}

template <typename T> bool CStringT<T>::IsEmpty() const noexcept
{
    return GetLength() == 0;
}

// Frees the buffer, so capacity reserved earlier is lost; SetLength(0) on a private buffer would
// keep it.
template <typename T> void CStringT<T>::Empty() noexcept
{
    Release();
}

template <typename T> typename CStringT<T>::XCHAR CStringT<T>::GetAt(int iChar) const
{
    // An index equal to the length is allowed and reads the terminator. SetAt refuses it, so the
    // terminator cannot be overwritten that way.
    if (iChar < 0 || iChar > GetLength())
        AfxThrowInvalidArgException();
    return m_pszData[iChar];
}

template <typename T> void CStringT<T>::SetAt(int iChar, XCHAR ch)
{
    if (iChar < 0 || iChar >= GetLength())
        AfxThrowInvalidArgException();
    PrepareWrite(GetLength())[iChar] = ch;
}

template <typename T> typename CStringT<T>::XCHAR CStringT<T>::operator[](int iChar) const
{
    return GetAt(iChar);
}

// Gives even an empty string a private, writable buffer. After changing the length of the text,
// call ReleaseBuffer so that the stored length matches.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer()
{
    return PrepareWrite(GetLength());
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer(int nMinBufferLength)
{
    // Takes the larger of the two, so asking for a small buffer does not cut the existing text.
    int n = nMinBufferLength > GetLength() ? nMinBufferLength : GetLength();
    return PrepareWrite(n);
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBufferSetLength(int nLength)
{
    PXSTR p = PrepareWrite(nLength);
    // Does not move the buffer, since PrepareWrite has already made it private and large enough; p
    // stays valid.
    SetLength(nLength);
    return p;
}

// Records the length after text was written through GetBuffer. A negative value means that it is
// found by looking for the first zero, and the result is limited to the capacity.
template <typename T> void CStringT<T>::ReleaseBuffer(int nNewLength)
{
    if (IsShared())
        return;
    int alloc = GetHeader()->nAllocLength;
    if (nNewLength < 0) {
        nNewLength = 0;
        while (nNewLength < alloc && m_pszData[nNewLength])
            ++nNewLength;
    }
    if (nNewLength > alloc)
        nNewLength = alloc;
    SetLength(nNewLength);
}

template <typename T> void CStringT<T>::ReleaseBufferSetLength(int nNewLength)
{
    ReleaseBuffer(nNewLength < 0 ? 0 : nNewLength);
}

template <typename T> void CStringT<T>::Preallocate(int nLength)
{
    PrepareWrite(nLength > GetLength() ? nLength : GetLength());
}

// Rebuilds the string in a buffer of its own length. PrepareWrite allots at least 8 characters, so
// shorter texts still end up with capacity 8.
template <typename T> void CStringT<T>::FreeExtra()
{
    if (IsShared() || GetHeader()->nAllocLength == GetLength())
        return;
    CStringT copy(m_pszData, GetLength());
    *this = std::move(copy);
}

template <typename T> void CStringT<T>::Truncate(int nNewLength)
{
    if (nNewLength < 0 || nNewLength > GetLength())
        AfxThrowInvalidArgException();
    SetLength(nNewLength);
}

template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst) const
{
    // A start past the end makes the count negative, which the other overload turns into 0 and so
    // into an empty string.
    return Mid(iFirst, GetLength() - (iFirst < 0 ? 0 : iFirst));
}

// Out-of-range arguments are clamped, not rejected: Mid(3, 10) of "Hello" takes 2 characters and
// gives "lo".
template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst, int nCount) const
{
    if (iFirst < 0)
        iFirst = 0;
    if (nCount < 0)
        nCount = 0;
    int len = GetLength();
    if (iFirst > len)
        iFirst = len;
    // Compares with len - iFirst instead of adding iFirst to nCount, which could overflow for a
    // very large count.
    if (nCount > len - iFirst)
        nCount = len - iFirst;
    return CStringT(m_pszData + iFirst, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return CStringT(m_pszData, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    int len = GetLength();
    if (nCount > len)
        nCount = len;
    return CStringT(m_pszData + len - nCount, nCount);
}

// A null set matches nothing and gives an empty string; for SpanExcluding a null set gives the
// whole string.
template <typename T> CStringT<T> CStringT<T>::SpanIncluding(PCXSTR pszCharSet) const
{
    int i = 0;
    if (pszCharSet)
        while (i < GetLength() && FindChar(pszCharSet, m_pszData[i]))
            ++i;
    return Left(i);
}

template <typename T> CStringT<T> CStringT<T>::SpanExcluding(PCXSTR pszCharSet) const
{
    int i = 0;
    while (i < GetLength() && !(pszCharSet && FindChar(pszCharSet, m_pszData[i])))
        ++i;
    return Left(i);
}

// A negative start means 0 here, whereas the substring overload returns -1 for it.
template <typename T> int CStringT<T>::Find(XCHAR ch, int iStart) const
{
    int len = GetLength();
    if (iStart < 0)
        iStart = 0;
    for (int i = iStart; i < len; ++i)
        if (m_pszData[i] == ch)
            return i;
    return -1;
}

template <typename T> int CStringT<T>::Find(PCXSTR pszSub, int iStart) const
{
    int len = GetLength();
    if (!pszSub || iStart < 0 || iStart > len)
        return -1;
    int n = int(Length(pszSub));
    // An empty search text is found at the start position itself, unless that is the end of the
    // string.
    if (n == 0)
        return iStart < len ? iStart : -1;
    for (int i = iStart; i + n <= len; ++i)
        if (std::memcmp(m_pszData + i, pszSub, size_t(n) * sizeof(T)) == 0)
            return i;
    return -1;
}

template <typename T> int CStringT<T>::ReverseFind(XCHAR ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pszData[i] == ch)
            return i;
    return -1;
}

template <typename T> int CStringT<T>::FindOneOf(PCXSTR pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    for (int i = 0; i < GetLength(); ++i)
        if (FindChar(pszCharSet, m_pszData[i]))
            return i;
    return -1;
}

template <typename T> int CStringT<T>::Replace(XCHAR chOld, XCHAR chNew)
{
    int count = 0;
    if (chOld == chNew)
        return 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_pszData[i] == chOld) {
            // The first match may move the text to a new buffer; the loop reads m_pszData afresh
            // each time, so it follows.
            PrepareWrite(GetLength())[i] = chNew;
            ++count;
        }
    }
    return count;
}

// Matches are taken from left to right without overlap and inserted text is not searched again:
// replacing "aa" with "b" in "aaa" gives "ba" and returns 1. A null pszNew deletes the matches.
template <typename T> int CStringT<T>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    int nOld = int(Length(pszOld));
    if (nOld == 0)
        return 0;
    int nNew = int(Length(pszNew));
    // The result is built apart from the string, so pszOld and pszNew may point into it.
    std::basic_string<T> out;
    int count = 0;
    int len = GetLength();
    int i = 0;
    while (i < len) {
        if (i + nOld <= len && std::memcmp(m_pszData + i, pszOld, size_t(nOld) * sizeof(T)) == 0) {
            if (nNew)
                out.append(pszNew, size_t(nNew));
            i += nOld;
            ++count;
        } else {
            out.push_back(m_pszData[i++]);
        }
    }
    if (count)
        Assign(out.data(), int(out.size()));
    return count;
}

template <typename T> int CStringT<T>::Remove(XCHAR chRemove)
{
    int len = GetLength();
    int count = 0;
    // Counts first, so a string without a match is neither copied nor changed.
    for (int i = 0; i < len; ++i)
        if (m_pszData[i] == chRemove)
            ++count;
    if (!count)
        return 0;
    PXSTR p = PrepareWrite(len);
    // j stays at or behind i, so the kept characters can be moved down in place: removing 'a' from
    // "abca" leaves "bc".
    int j = 0;
    for (int i = 0; i < len; ++i)
        if (p[i] != chRemove)
            p[j++] = p[i];
    SetLength(j);
    return count;
}

template <typename T> int CStringT<T>::Insert(int iIndex, XCHAR ch)
{
    // Goes through the zero-terminated overload, so inserting a zero character changes nothing.
    XCHAR text[2] = {ch, 0};
    return Insert(iIndex, text);
}

// The index is clamped to the text and the new length is returned: "XY" at 1 in "abc" gives
// "aXYbc" and 5. Null or empty text leaves the string as it is.
template <typename T> int CStringT<T>::Insert(int iIndex, PCXSTR psz)
{
    int len = GetLength();
    if (iIndex < 0)
        iIndex = 0;
    if (iIndex > len)
        iIndex = len;
    int n = int(Length(psz));
    if (n) {
        // Building a separate string lets psz point into this one.
        CStringT result(m_pszData, iIndex);
        result.Append(psz, n);
        result.Append(m_pszData + iIndex, len - iIndex);
        *this = std::move(result);
    }
    return GetLength();
}

template <typename T> int CStringT<T>::Delete(int iIndex, int nCount)
{
    int len = GetLength();
    if (iIndex < 0)
        iIndex = 0;
    if (nCount > 0 && iIndex < len) {
        if (nCount > len - iIndex)
            nCount = len - iIndex;
        PXSTR p = PrepareWrite(len);
        // The ranges can overlap, hence memmove. Deleting 2 characters at 1 from "abcdef" moves 3
        // and leaves "adef"; SetLength writes the terminator.
        std::memmove(p + iIndex, p + iIndex + nCount, size_t(len - iIndex - nCount) * sizeof(T));
        SetLength(len - nCount);
    }
    return GetLength();
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft()
{
    int i = 0;
    while (i < GetLength() && IsSpace(m_pszData[i]))
        ++i;
    // One Delete for the whole run moves the remaining text only once.
    if (i)
        Delete(0, i);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft(XCHAR chTarget)
{
    int i = 0;
    while (i < GetLength() && m_pszData[i] == chTarget)
        ++i;
    if (i)
        Delete(0, i);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft(PCXSTR pszTargets)
{
    if (!pszTargets)
        return *this;
    int i = 0;
    while (i < GetLength() && FindChar(pszTargets, m_pszData[i]))
        ++i;
    if (i)
        Delete(0, i);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight()
{
    // Trimming on the right only shortens the length, so no text moves and the buffer is kept.
    int n = GetLength();
    while (n > 0 && IsSpace(m_pszData[n - 1]))
        --n;
    if (n != GetLength())
        SetLength(n);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight(XCHAR chTarget)
{
    int n = GetLength();
    while (n > 0 && m_pszData[n - 1] == chTarget)
        --n;
    if (n != GetLength())
        SetLength(n);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight(PCXSTR pszTargets)
{
    if (!pszTargets)
        return *this;
    int n = GetLength();
    while (n > 0 && FindChar(pszTargets, m_pszData[n - 1]))
        --n;
    if (n != GetLength())
        SetLength(n);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::Trim()
{
    // The right side goes first, so that TrimLeft has less text to move.
    return TrimRight().TrimLeft();
}

template <typename T> CStringT<T>& CStringT<T>::Trim(XCHAR chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

template <typename T> CStringT<T>& CStringT<T>::Trim(PCXSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

template <typename T> CStringT<T>& CStringT<T>::MakeUpper()
{
    int len = GetLength();
    if (len) {
        PXSTR p = PrepareWrite(len);
        for (int i = 0; i < len; ++i)
            p[i] = ToUpper(p[i]);
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::MakeLower()
{
    int len = GetLength();
    if (len) {
        PXSTR p = PrepareWrite(len);
        for (int i = 0; i < len; ++i)
            p[i] = ToLower(p[i]);
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::MakeReverse()
{
    int len = GetLength();
    if (len > 1) {
        PXSTR p = PrepareWrite(len);
        // The indexes meet in the middle, so with an odd length the middle character stays in
        // place.
        for (int i = 0, j = len - 1; i < j; ++i, --j) {
            XCHAR c = p[i];
            p[i] = p[j];
            p[j] = c;
        }
    }
    return *this;
}

// Compares by code value, not by language, and returns -1, 0 or 1. It stops at the first zero, so
// text after an embedded zero is not compared.
template <typename T> int CStringT<T>::Compare(PCXSTR psz) const
{
    if (!psz)
        AfxThrowInvalidArgException();
    for (PCXSTR a = m_pszData;; ++a, ++psz) {
        unsigned x = Unit(*a), y = Unit(*psz);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

// Folds both sides to lower case first. For narrow strings that covers ASCII letters only, as in
// MakeLower.
template <typename T> int CStringT<T>::CompareNoCase(PCXSTR psz) const
{
    if (!psz)
        AfxThrowInvalidArgException();
    for (PCXSTR a = m_pszData;; ++a, ++psz) {
        unsigned x = Unit(ToLower(*a)), y = Unit(ToLower(*psz));
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

// Orders by the rules of the thread's locale, so the result can differ from Compare.
template <typename T> int CStringT<T>::Collate(PCXSTR psz) const
{
    if (!psz)
        AfxThrowInvalidArgException();
    return CollateStrings(m_pszData, psz, 0);
}

template <typename T> int CStringT<T>::CollateNoCase(PCXSTR psz) const
{
    if (!psz)
        AfxThrowInvalidArgException();
    return CollateStrings(m_pszData, psz, NORM_IGNORECASE);
}

// iStart is the cursor between calls and becomes -1 when no token is left, so loops should test it
// and not the returned text. For "a,b" with "," the calls return "a" (iStart 2), "b" (iStart 3)
// and then an empty string (iStart -1).
template <typename T> CStringT<T> CStringT<T>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    int len = GetLength();
    if (iStart < 0 || iStart >= len) {
        iStart = -1;
        return CStringT();
    }
    if (!pszTokens || !*pszTokens) {
        CStringT rest = Mid(iStart);
        iStart = len;
        return rest;
    }
    int i = iStart;
    // Skips a whole run of separators, so "a,,b" yields no empty token.
    while (i < len && FindChar(pszTokens, m_pszData[i]))
        ++i;
    if (i >= len) {
        iStart = -1;
        return CStringT();
    }
    int end = i;
    while (end < len && !FindChar(pszTokens, m_pszData[end]))
        ++end;
    // Steps over the separator that ended the token; at the end of the text the next call reports
    // -1.
    iStart = end < len ? end + 1 : end;
    return Mid(i, end - i);
}

template <typename T> void CStringT<T>::FormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    // Formats into a separate buffer, so the arguments may point into this string, which changes
    // only in Assign.
    std::basic_string<T> out;
    StringFormatter<T>::Append(out, pszFormat, args);
    Assign(out.data(), int(out.size()));
}

template <typename T> void CStringT<T>::Format(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::Format(UINT nFormatID, ...)
{
    CStringT format;
    // An id that is not found leaves the format empty.
    format.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

template <typename T> void CStringT<T>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    // As in FormatV, the output is complete before this string is touched, so its own text can be
    // an argument.
    std::basic_string<T> out;
    StringFormatter<T>::Append(out, pszFormat, args);
    Append(out.data(), int(out.size()));
}

template <typename T> void CStringT<T>::AppendFormat(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::FormatMessage(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // The type of pszFormat selects the narrow or the wide helper. These inserts are numbered and
    // differ from the printf style of Format.
    auto text = FormatMessageText(pszFormat, &args);
    va_end(args);
    Assign(text.data(), int(text.size()));
}

template <typename T> BOOL CStringT<T>::LoadString(UINT nID)
{
    return LoadString(AfxGetResourceHandle(), nID);
}

// Resource text is wide, so the narrow string converts it through a temporary CStringW. On failure
// the old text is dropped as well, not kept.
template <typename T> BOOL CStringT<T>::LoadString(HINSTANCE hInstance, UINT nID)
{
    const wchar_t* text = nullptr;
    int len = 0;
    if (!FindStringResource(hInstance, nID, &text, &len)) {
        Empty();
        return FALSE;
    }
    *this = CStringT(CStringW(text, len));
    return TRUE;
}

// The caller owns the result and frees it with SysFreeString. The length is passed, so embedded
// zeros survive.
template <typename T> BSTR CStringT<T>::AllocSysString() const
{
    CStringW wide(*this);
    BSTR b = ::SysAllocStringLen(wide.GetString(), UINT(wide.GetLength()));
    if (!b)
        AfxThrowMemoryException();
    return b;
}

// Replaces the string in *pbstr, which SysReAllocStringLen frees. The returned value is that same
// string, not a second one to free.
template <typename T> BSTR CStringT<T>::SetSysString(BSTR* pbstr) const
{
    CStringW wide(*this);
    if (!::SysReAllocStringLen(pbstr, wide.GetString(), UINT(wide.GetLength())))
        AfxThrowMemoryException();
    return *pbstr;
}

template <typename T> CStringT<T> operator+(const CStringT<T>& a, const CStringT<T>& b)
{
    CStringT<T> r(a);
    r += b;
    return r;
}

template <typename T> CStringT<T> operator+(const CStringT<T>& a, const T* b)
{
    CStringT<T> r(a);
    r += b;
    return r;
}

template <typename T> CStringT<T> operator+(const T* a, const CStringT<T>& b)
{
    CStringT<T> r(a);
    r += b;
    return r;
}

template <typename T> CStringT<T> operator+(const CStringT<T>& a, T b)
{
    CStringT<T> r(a);
    r += b;
    return r;
}

template <typename T> CStringT<T> operator+(T a, const CStringT<T>& b)
{
    // Uses the repeat constructor with a count of 1.
    CStringT<T> r(a, 1);
    r += b;
    return r;
}

// Compares lengths and then all characters, so embedded zeros count here, unlike in Compare.
template <typename T> bool operator==(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetString(), b.GetString(), size_t(a.GetLength()) * sizeof(T)) == 0;
}

// Null equals nothing, not even an empty string. The test must come first because Compare throws
// on null.
template <typename T> bool operator==(const CStringT<T>& a, const T* b)
{
    return b && a.Compare(b) == 0;
}

template <typename T> bool operator==(const T* a, const CStringT<T>& b)
{
    return a && b.Compare(a) == 0;
}

// The member definitions exist only in this source file, so the widths used elsewhere have to be
// instantiated here.
template class CStringT<wchar_t>;
template class CStringT<char>;

// Instantiating the class does not cover free operator templates, so each is listed here. A new
// operator defined above needs its own line, or its callers will not link.
#define KV_STRING_OPERATORS(T)                                                                               \
    template CStringT<T> operator+(const CStringT<T>&, const CStringT<T>&);                                  \
    template CStringT<T> operator+(const CStringT<T>&, const T*);                                            \
    template CStringT<T> operator+(const T*, const CStringT<T>&);                                            \
    template CStringT<T> operator+(const CStringT<T>&, T);                                                   \
    template CStringT<T> operator+(T, const CStringT<T>&);                                                   \
    template bool operator==(const CStringT<T>&, const CStringT<T>&);                                        \
    template bool operator==(const CStringT<T>&, const T*);                                                  \
    template bool operator==(const T*, const CStringT<T>&);
KV_STRING_OPERATORS(wchar_t)
KV_STRING_OPERATORS(char)
