/*
 * Holds the non-template parts of the collection helpers: the check of counts read from archives,
 * and the string and integer hashes.
 */
#include "platform/mfc/base/CollectionHelpers.h"

void AfxCheckArchiveCount(CArchive& ar, ULONGLONG nCount, ULONGLONG nMinBytes)
{
    // Avoids a division by zero below.
    if (nMinBytes == 0)
        nMinBytes = 1;
    ULONGLONG left = ar.GetBytesLeft();
    // Dividing avoids the overflow that nCount * nMinBytes could have. With 10 bytes left and 4
    // per element, 2 passes and 3 throws.
    if (nCount > left / nMinBytes || nCount > ULONGLONG(INT_MAX))
        AfxThrowArchiveException(CArchiveException::endOfFile,
                                 ar.GetFile() ? ar.GetFile()->GetFilePath().GetString() : nullptr);
}

namespace kv_mfc_detail {

// Null hashes to 0 like an empty string; "ab" gives 97 * 33 + 98 = 3299.
UINT HashString(const wchar_t* key)
{
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + UINT(*key++);
    return nHash;
}

UINT HashString(const char* key)
{
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + UINT(*key++);
    return nHash;
}

UINT HashLong(LONG key)
{
    // One step of the Park-Miller generator (Schrage's method) in 32-bit arithmetic.
    int32_t quot = int32_t(key) / 127773;
    // Splitting the key keeps the products within 32 bits. Key 127773 gives quot 1 and rem 0, so
    // -2836, which the correction below turns into 2147480811.
    int32_t rem = int32_t(key) % 127773;
    rem = 16807 * rem - 2836 * quot;
    if (rem < 0)
        rem += 2147483647;
    return UINT(rem);
}

}  // namespace kv_mfc_detail
