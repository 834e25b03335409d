// Counted, NUL-terminated strings of the application: CStringW (UTF-16, also named
// CString) and CStringA (narrow, in the thread's ANSI code page unless a caller
// converts explicitly, see StringConversion.h). Positions and lengths are in code units.
#pragma once

#include "platform/mfc/base/Afx.h"

#include <cstdarg>
#include <type_traits>

template <typename BaseType> class CStringT
{
public:
    typedef BaseType XCHAR;
    typedef BaseType* PXSTR;
    typedef const BaseType* PCXSTR;
    // The other width, converted through the thread's ANSI code page.
    typedef typename std::conditional<sizeof(BaseType) == 1, wchar_t, char>::type YCHAR;
    typedef const YCHAR* PCYSTR;

    CStringT() noexcept;
    CStringT(const CStringT& other);
    CStringT(CStringT&& other) noexcept;
    // A pointer made with MAKEINTRESOURCE loads that string resource.
    CStringT(PCXSTR psz);
    CStringT(PCYSTR psz);
    CStringT(PCXSTR pch, int nLength);
    CStringT(PCYSTR pch, int nLength);
    CStringT(XCHAR ch, int nRepeat = 1);
    CStringT(const CStringT<YCHAR>& other);
    ~CStringT();

    CStringT& operator=(const CStringT& other);
    CStringT& operator=(CStringT&& other) noexcept;
    CStringT& operator=(PCXSTR psz);
    CStringT& operator=(PCYSTR psz);
    CStringT& operator=(XCHAR ch);
    CStringT& operator=(const CStringT<YCHAR>& other);

    CStringT& operator+=(const CStringT& str);
    CStringT& operator+=(PCXSTR psz);
    CStringT& operator+=(PCYSTR psz);
    CStringT& operator+=(XCHAR ch);

    int GetLength() const noexcept;
    bool IsEmpty() const noexcept;
    void Empty() noexcept;
    XCHAR GetAt(int iChar) const;
    void SetAt(int iChar, XCHAR ch);
    XCHAR operator[](int iChar) const;
    operator PCXSTR() const noexcept { return m_pszData; }
    PCXSTR GetString() const noexcept { return m_pszData; }

    void Append(PCXSTR psz, int nLength);
    void AppendChar(XCHAR ch);

    // Direct access to the characters. The caller writes at most the length asked for
    // and then calls ReleaseBuffer, which takes the new length (up to the first NUL when
    // -1 is given).
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    void Preallocate(int nLength);
    void FreeExtra();
    void Truncate(int nNewLength);

    CStringT Mid(int iFirst) const;
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;

    int Find(XCHAR ch, int iStart = 0) const;
    int Find(PCXSTR pszSub, int iStart = 0) const;
    int ReverseFind(XCHAR ch) const;
    int FindOneOf(PCXSTR pszCharSet) const;

    int Replace(XCHAR chOld, XCHAR chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    int Remove(XCHAR chRemove);
    int Insert(int iIndex, XCHAR ch);
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);

    CStringT& Trim();
    CStringT& Trim(XCHAR chTarget);
    CStringT& Trim(PCXSTR pszTargets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(XCHAR chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(XCHAR chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);

    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();

    // Ordinal comparison of code units (<0, 0, >0).
    int Compare(PCXSTR psz) const;
    // Ordinal comparison after folding letters to lower case, whatever the locale.
    int CompareNoCase(PCXSTR psz) const;
    // Linguistic comparison in the thread's locale.
    int Collate(PCXSTR psz) const;
    int CollateNoCase(PCXSTR psz) const;

    // The next token after iStart, skipping leading delimiters; iStart becomes the
    // position after the token's delimiter, or -1 (with an empty result) at the end.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    // printf-style formatting. In a CStringW %s and %c take wide arguments and %S, %hs,
    // %C, %hc narrow ones; in a CStringA the other way round. %ls/%ws are always wide.
    // Sizes: h, hh, l (32-bit), ll, I64, I32, I (pointer size), z, t, j.
    void Format(PCXSTR pszFormat, ...);
    void Format(UINT nFormatID, ...);
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormat(PCXSTR pszFormat, ...);
    void AppendFormatV(PCXSTR pszFormat, va_list args);
    // Windows message inserts (%1, %2!d!, ...).
    void FormatMessage(PCXSTR pszFormat, ...);

    // From the string table of the resource module (AfxGetResourceHandle) or of the
    // module given. An empty or missing entry gives FALSE and leaves the string empty.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // A new BSTR holding the text (converted to UTF-16 in a CStringA).
    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;

    // The code units, for byte-exact use.
    PCXSTR data() const noexcept { return m_pszData; }

private:
    struct Header
    {
        int nDataLength;
        int nAllocLength;
    };
    static Header* HeaderOf(PCXSTR psz) { return reinterpret_cast<Header*>(const_cast<PXSTR>(psz)) - 1; }
    static PXSTR EmptyData();
    Header* GetHeader() const { return HeaderOf(m_pszData); }
    bool IsShared() const { return GetHeader()->nAllocLength == 0; }
    PXSTR PrepareWrite(int nLength);  // room for nLength chars, contents kept
    void SetLength(int nLength);
    void Assign(PCXSTR pch, int nLength);
    void AssignOther(PCYSTR pch, int nLength);
    void Release() noexcept;

    PXSTR m_pszData;
};

template <typename T> CStringT<T> operator+(const CStringT<T>& a, const CStringT<T>& b);
template <typename T> CStringT<T> operator+(const CStringT<T>& a, const T* b);
template <typename T> CStringT<T> operator+(const T* a, const CStringT<T>& b);
template <typename T> CStringT<T> operator+(const CStringT<T>& a, T b);
template <typename T> CStringT<T> operator+(T a, const CStringT<T>& b);

template <typename T> bool operator==(const CStringT<T>& a, const CStringT<T>& b);
template <typename T> bool operator==(const CStringT<T>& a, const T* b);
template <typename T> bool operator==(const T* a, const CStringT<T>& b);
template <typename T> bool operator!=(const CStringT<T>& a, const CStringT<T>& b)
{
    return !(a == b);
}
template <typename T> bool operator!=(const CStringT<T>& a, const T* b)
{
    return !(a == b);
}
template <typename T> bool operator!=(const T* a, const CStringT<T>& b)
{
    return !(a == b);
}
template <typename T> bool operator<(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) < 0;
}
template <typename T> bool operator>(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) > 0;
}
template <typename T> bool operator<=(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) <= 0;
}
template <typename T> bool operator>=(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) >= 0;
}

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;
