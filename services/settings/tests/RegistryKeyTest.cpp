/*
 * Runs CRegistryKey against the real registry of the current user. The tests construct a wrapper
 * on a per-process base key, move through subkeys and back, and compare the wrapper's public
 * members with what the system's own registry calls report. Values the wrapper has no use for,
 * such as odd-sized or untyped data, are planted with RegSetValueExW on its open handle. The
 * fixture removes the whole tree before and after each test, so no test depends on another's keys.
 */
#include "services/settings/CRegistryKey.h"

#include <gtest/gtest.h>

namespace {

// Each test works below its own key under HKEY_CURRENT_USER and deletes it afterwards.
class RegistryKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart. The delete that follows clears a
        // tree left by an earlier run that ended before TearDown.
        m_base.Format(L"Software\\KaviroTests\\RegistryKey%lu", ::GetCurrentProcessId());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_base);
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_base); }

    // Asks the system directly, since opening the path through CRegistryKey would create it and
    // make the answer true every time.
    bool KeyExists(const CString& path)
    {
        HKEY h = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(h);
        return true;
    }

    CString m_base;
};

}  // namespace

TEST_F(RegistryKeyTest, OpeningAMissingPathCreatesItWithAnyFlags)
{
    // Each flag value gets its own path, so a key created in one round cannot satisfy the next.
    for (DWORD flags : {1u, 2u, 3u}) {
        CString path;
        path.Format(L"%s\\Flags%lu", static_cast<LPCWSTR>(m_base), flags);
        CRegistryKey key(HKEY_CURRENT_USER, path, flags);
        EXPECT_NE(key.m_hKey, nullptr) << flags;
        EXPECT_EQ(key.m_hRoot, HKEY_CURRENT_USER);
        EXPECT_TRUE(KeyExists(path)) << flags;
    }
}

TEST_F(RegistryKeyTest, SubKeysAndParentsNeverClimbAboveTheBase)
{
    CRegistryKey key(HKEY_CURRENT_USER, m_base, 3);
    key.OpenSubKey(L"A");
    key.OpenSubKey(L"B");
    EXPECT_EQ(key.m_currentPath, m_base + L"\\A\\B");
    // The value goes into B. Its absence after OpenParent shows that the open handle moved to A,
    // not just the path text.
    key.SetString(L"where", L"in B");
    key.OpenParent();
    EXPECT_EQ(key.m_currentPath, m_base + L"\\A");
    EXPECT_TRUE(key.HasSubKey(L"B"));
    EXPECT_FALSE(key.HasValue(L"where"));
    key.OpenParent();
    EXPECT_EQ(key.m_currentPath, m_base);
    // Already at the base, so this call must change neither path nor close the handle.
    key.OpenParent();
    EXPECT_EQ(key.m_currentPath, m_base);
    EXPECT_EQ(key.m_basePath, m_base);
    EXPECT_NE(key.m_hKey, nullptr);
    EXPECT_TRUE(key.HasSubKey(L"A"));
    EXPECT_FALSE(key.HasSubKey(L"Missing"));
}

TEST_F(RegistryKeyTest, ValuesAreReadOnlyWithTheirOwnTypes)
{
    CRegistryKey key(HKEY_CURRENT_USER, m_base, 3);
    const DWORD seven = 7;
    ASSERT_EQ(::RegSetValueExW(key.m_hKey, L"dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4),
              ERROR_SUCCESS);
    key.SetString(L"text", L"hello");
    // A string value of zero bytes, without even a terminator.
    ASSERT_EQ(::RegSetValueExW(key.m_hKey, L"empty", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
    const wchar_t expand[] = L"%TEMP%";
    ASSERT_EQ(::RegSetValueExW(key.m_hKey, L"expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand),
                               sizeof(expand)),
              ERROR_SUCCESS);
    // Odd-sized string data without a terminator: cut at the even size.
    const char odd[] = {'a', 0, 'b', 0, 'c'};
    ASSERT_EQ(
        ::RegSetValueExW(key.m_hKey, L"odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd), sizeof(odd)),
        ERROR_SUCCESS);

    DWORD value = 99;
    // GetDWord writes its output only for a REG_DWORD value. A string or a missing name leaves the
    // 99 in place, which is how callers keep a default.
    key.GetDWord(L"dword", value);
    EXPECT_EQ(value, 7u);
    value = 99;
    key.GetDWord(L"text", value);
    EXPECT_EQ(value, 99u);
    key.GetDWord(L"missing", value);
    EXPECT_EQ(value, 99u);

    EXPECT_TRUE(key.HasValue(L"text"));
    EXPECT_FALSE(key.HasValue(L"missing"));
    EXPECT_EQ(key.GetString(L"text"), L"hello");
    CString text = L"kept";
    // Zero-length data counts as nothing read: QueryString keeps the old text, while GetString,
    // which has no text to keep, returns an empty string.
    key.QueryString(L"empty", text);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(key.GetString(L"empty"), L"");
    // Neither an expandable string nor a DWORD is taken as text, so "kept" survives both calls.
    key.QueryString(L"expand", text);
    key.QueryString(L"dword", text);
    EXPECT_EQ(text, L"kept");
    // Five bytes hold two whole wide characters and one stray byte, giving "ab".
    EXPECT_EQ(key.GetString(L"odd"), L"ab");

    // SetString stores the terminating NUL.
    DWORD type = 0, size = 0;
    ASSERT_EQ(::RegQueryValueExW(key.m_hKey, L"text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Five letters and the NUL are six wide characters of two bytes each: 12.
    EXPECT_EQ(size, 12u);
}

TEST_F(RegistryKeyTest, ReopenGrantsReadAndWrite)
{
    {
        CRegistryKey create(HKEY_CURRENT_USER, m_base, 3);
    }
    // Opened with flags 1. Reopen has to raise them to 3 and go back from Sub to the base path, or
    // the write below would fail or land in Sub.
    CRegistryKey key(HKEY_CURRENT_USER, m_base, 1);
    key.OpenSubKey(L"Sub");
    key.Reopen();
    EXPECT_EQ(key.m_flags, 3u);
    EXPECT_EQ(key.m_currentPath, m_base);
    key.SetString(L"written", L"yes");
    CRegistryKey check(HKEY_CURRENT_USER, m_base, 1);
    EXPECT_EQ(check.GetString(L"written"), L"yes");
}

TEST_F(RegistryKeyTest, AFailedOpenLeavesAnEmptyWrapperThatDoesNothing)
{
    // A key below a value-less root handle cannot be made.
    CRegistryKey key(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)), L"Nowhere", 3);
    // The constructor was given flags 3 and a path, yet after the failure each member reads as
    // cleared.
    EXPECT_EQ(key.m_hRoot, nullptr);
    EXPECT_EQ(key.m_hKey, nullptr);
    EXPECT_TRUE(key.m_basePath.IsEmpty());
    EXPECT_TRUE(key.m_currentPath.IsEmpty());
    EXPECT_EQ(key.m_flags, 0u);
    key.SetString(L"x", L"y");
    key.OpenSubKey(L"A");
    key.OpenParent();
    key.Reopen();
    EXPECT_FALSE(key.HasValue(L"x"));
    EXPECT_EQ(key.GetString(L"x"), L"");
    EXPECT_EQ(key.m_hKey, nullptr);
}
