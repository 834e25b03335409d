// The registry archiver and the command profile's archive in the registry, under test keys
// of their own that each test empties first.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/command/CSolRegistryArchive.h"
#include "toolkit/foundation/rules/CommandRules.h"

namespace {

const wchar_t kRoot[] = L"Software\\KaviroTests\\CommandArchive";
const wchar_t kPath[] = L"Software\\KaviroTests\\CommandArchive\\Image";

// The tree is deleted before a test as well, since a run that was broken off can leave keys
// behind. The result is ignored because a missing key is the normal case. Tests of this fixture
// must keep their keys under kRoot to be cleaned up.
class RegistryStore : public ::testing::Test {
protected:
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }
};

// Bytes count up by 7 and wrap at 256: with seed 0, byte 36 is 252 and byte 37 is 3. Neighbouring
// chunks of 16 bytes therefore differ, so swapped or repeated ones show up in a comparison.
std::vector<BYTE> Image(size_t n, BYTE seed = 0) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = BYTE(i * 7 + seed);
  return v;
}

BOOL WriteImage(const std::vector<BYTE>& bytes, LPCWSTR path = kPath) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), UINT(bytes.size()));
  // The file is passed on with its position at the end of what was written, so these tests also
  // rely on Write storing from the start of the file.
  return CSolRegistryArchive::Write(file, path, HKEY_CURRENT_USER);
}

bool ReadImage(std::vector<BYTE>& out, LPCWSTR path = kPath) {
  CMemFile file;
  // On failure out keeps its earlier contents, so callers look at the result first.
  if (!CSolRegistryArchive::Read(file, path, HKEY_CURRENT_USER)) return false;
  out.assign(size_t(file.GetLength()), 0);
  // The position after Read is not relied on; the bytes are copied from the start.
  file.SeekToBegin();
  if (!out.empty()) file.Read(out.data(), UINT(out.size()));
  return true;
}

// sub is appended to kPath as it is: empty for the key itself, or a subkey name with its leading
// backslash.
bool ValueExists(const std::wstring& sub, LPCWSTR name) {
  return ::RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kPath) + sub).c_str(), name, RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

DWORD ValueSize(const std::wstring& sub, LPCWSTR name) {
  DWORD n = 0;
  ::RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kPath) + sub).c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                 &n);
  return n;
}

// The ASSERT leaves only this helper, not the test that called it, though the test is still marked
// as failed.
void SetValue(const std::wstring& sub, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kPath) + sub).c_str(), name, type, data, size),
            ERROR_SUCCESS);
}

TEST_F(RegistryStore, LayoutAndRoundTrip) {
  // 2049 = 128 * 16 + 1: one full block of 128 chunks of 16 bytes, and a single byte that needs a
  // second block.
  const auto image = Image(2049);
  ASSERT_TRUE(WriteImage(image));
  DWORD size = 0, n = sizeof size;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kPath, L"data_size", RRF_RT_REG_DWORD, nullptr, &size, &n),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 2049u);
  EXPECT_EQ(ValueSize(L"\\block_0x00000000", L"data_0x00000000"), 16u);
  EXPECT_EQ(ValueSize(L"\\block_0x00000000", L"data_0x0000007F"), 16u);
  EXPECT_FALSE(ValueExists(L"\\block_0x00000000", L"data_0x00000080"));
  // Chunk numbers run on across blocks. Byte 2048 is in chunk 2048 / 16 = 128, or 0x80, which is
  // the first one in block 1.
  EXPECT_EQ(ValueSize(L"\\block_0x00000001", L"data_0x00000080"), 1u);
  wchar_t text[128] = {};
  n = sizeof text;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kPath, L"data_generator", RRF_RT_REG_SZ, nullptr, text, &n),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), L"Sol-vane v. 2.3.3.0 registry archiver");
  // The toolkit's own checksum class gives the expected text, so this checks which bytes are
  // summed and how the text is stored, not the algorithm itself.
  kv::toolkit::RegistryChecksum sum;
  sum.Update(image.data(), image.size());
  // n is the buffer size going in and the value's size coming out, so it has to be set again
  // before each call.
  n = sizeof text;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kPath, L"data_integrity", RRF_RT_REG_SZ, nullptr, text, &n),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), sum.Text());

  std::vector<BYTE> back;
  ASSERT_TRUE(ReadImage(back));
  EXPECT_EQ(back, image);

  // A shorter image written over it leaves nothing of the longer one.
  const auto shorter = Image(17, 3);
  // 17 bytes make one full chunk and one of a single byte, so chunk 2 and the whole of block 1
  // must be gone.
  ASSERT_TRUE(WriteImage(shorter));
  EXPECT_FALSE(ValueExists(L"\\block_0x00000001", L"data_0x00000080"));
  EXPECT_FALSE(ValueExists(L"\\block_0x00000000", L"data_0x00000002"));
  EXPECT_EQ(ValueSize(L"\\block_0x00000000", L"data_0x00000001"), 1u);
  ASSERT_TRUE(ReadImage(back));
  EXPECT_EQ(back, shorter);

  // The empty image: only the three values.
  ASSERT_TRUE(WriteImage({}));
  EXPECT_FALSE(ValueExists(L"\\block_0x00000000", L"data_0x00000000"));
  ASSERT_TRUE(ReadImage(back));
  EXPECT_TRUE(back.empty());
  // A null path is refused even though the file is valid.
  EXPECT_FALSE(CSolRegistryArchive::Write(*std::make_unique<CMemFile>(), nullptr, HKEY_CURRENT_USER));
}

TEST_F(RegistryStore, UntrustedImagesAreRefused) {
  // 40 bytes are stored as chunks of 16, 16 and 8; the cases below are measured against these
  // lengths.
  const auto image = Image(40);
  const BYTE sixteen[16] = {}, seventeen[17] = {};
  // The first 16 bytes of the image with only the last one altered: 15 * 7 = 105 became 106.
  // Length and type stay right, so only the checksum can tell.
  const BYTE changed[16] = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 106};
  const DWORD big = 4096;
  const wchar_t lower[] = L"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  struct Case {
    const char* what;
    std::wstring sub;
    LPCWSTR name;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {
      {"one data byte changed", L"\\block_0x00000000", L"data_0x00000000", REG_BINARY, changed, 16},
      {"a short chunk", L"\\block_0x00000000", L"data_0x00000001", REG_BINARY, sixteen, 15},
      {"a long last chunk", L"\\block_0x00000000", L"data_0x00000002", REG_BINARY, sixteen, 9},
      {"a chunk longer than 16", L"\\block_0x00000000", L"data_0x00000001", REG_BINARY, seventeen, 17},
      {"a chunk of text", L"\\block_0x00000000", L"data_0x00000000", REG_SZ, lower, 16},
      {"a size beyond the blocks", L"", L"data_size", REG_DWORD, &big, 4},
      {"a size as text", L"", L"data_size", REG_SZ, L"40", 6},
      {"a checksum of other bytes", L"", L"data_integrity", REG_SZ, lower, sizeof lower},
  };
  for (const auto& c : cases) {
    // The image is written anew in each round, so that exactly one value is wrong and the refusal
    // is due to that value.
    ASSERT_TRUE(WriteImage(image)) << c.what;
    SetValue(c.sub, c.name, c.type, c.data, c.size);
    std::vector<BYTE> back;
    EXPECT_FALSE(ReadImage(back)) << c.what;
  }

  // The checksum text in lower case does not match.
  const auto hex = Image(40, 0xAB);
  ASSERT_TRUE(WriteImage(hex));
  wchar_t text[64] = {};
  DWORD n = sizeof text;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kPath, L"data_integrity", RRF_RT_REG_SZ, nullptr, text, &n),
            ERROR_SUCCESS);
  std::wstring low = text;
  for (auto& ch : low) ch = wchar_t(towlower(ch));
  // A checksum made only of digits would not change in lower case, and the read would then
  // succeed; this makes sure that the text has a letter in it.
  ASSERT_NE(low, std::wstring(text));
  // The size is in bytes and includes the terminator.
  SetValue(L"", L"data_integrity", REG_SZ, low.c_str(), DWORD((low.size() + 1) * sizeof(wchar_t)));
  std::vector<BYTE> back;
  EXPECT_FALSE(ReadImage(back));

  // No key at all.
  EXPECT_FALSE(ReadImage(back, L"Software\\KaviroTests\\CommandArchive\\Missing"));
}

TEST_F(RegistryStore, ProfileRoundTrip) {
  // Company and product together lead to kRoot, so the fixture clears this profile as well.
  const wchar_t company[] = L"KaviroTests";
  const wchar_t product[] = L"CommandArchive";
  CSolCmdProfile saved(L"Round ?trip*");
  // Only 10 and 11 should be stored: 12 is made temporary, 13 has no use count, and 0xF060 is left
  // out despite its count of 9.
  for (UINT id : {10u, 11u, 12u, 13u, 0xF060u}) saved.SetupCommand(CSolCmdItem(id));
  saved.GetCommand(10)->SetUsageCount(6);
  saved.GetCommand(11)->SetUsageCount(3);
  saved.GetCommand(12)->SetUsageCount(1);
  saved.GetCommand(12)->SetTemporary(TRUE);
  saved.GetCommand(0xF060)->SetUsageCount(9);
  // Set by hand and not equal to the sum of the counts. The percentages below are taken from it: 6
  // of 10 is 60 and 3 of 10 is 30.
  saved.m_nTotalUsage = 10;
  ASSERT_TRUE(saved.SerializeRegistry(company, product, TRUE));
  // The name's '?' and '*' became '_'.
  HKEY hKey = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(
                HKEY_CURRENT_USER,
                L"Software\\KaviroTests\\CommandArchive\\Solvane242\\Profiles\\Round _trip_\\CommandManager",
                0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  DWORD size = 0, n = sizeof size;
  ::RegGetValueW(hKey, nullptr, L"data_size", RRF_RT_REG_DWORD, nullptr, &size, &n);
  ::RegCloseKey(hKey);
  // The header, six integers, two counted commands and the terminator.
  EXPECT_EQ(size, 106u + 16u);

  CSolCmdProfile loaded(L"Round ?trip*");
  // The receiving profile has no commands 12 and 0xF060, and 13 is a command that the archive does
  // not list.
  for (UINT id : {10u, 11u, 13u}) loaded.SetupCommand(CSolCmdItem(id));
  loaded.GetCommand(13)->SetUsageCount(4);
  ASSERT_TRUE(loaded.SerializeRegistry(company, product, FALSE));
  EXPECT_EQ(loaded.m_nTotalUsage, 10u);
  EXPECT_EQ(loaded.GetCommand(10)->GetUsagePercent(), 60u);
  EXPECT_EQ(loaded.GetCommand(11)->GetUsagePercent(), 30u);
  // Commands the archive does not list keep their counts.
  EXPECT_EQ(loaded.GetCommand(13)->GetUsageCount(), 4u);

  // A stored archive with short version 0x0204 leaves the profile as it was.
  auto bytes = kv::toolkit::WriteProfileArchive(99, {{10, 99}});
  // The second integer after the 78-byte header holds the version. It is stored low byte first, so
  // this changes only the low byte.
  bytes[78 + 4] = 0x04;
  CMemFile file;
  file.Write(bytes.data(), UINT(bytes.size()));
  // Stored through the normal path, the image gets a matching size and checksum, so the refusal
  // below comes from the version and not from the registry layer.
  ASSERT_TRUE(SaveCommandProfileToRegistry(file, L"Round ?trip*", company, product));
  EXPECT_FALSE(loaded.SerializeRegistry(company, product, FALSE));
  EXPECT_EQ(loaded.m_nTotalUsage, 10u);
  EXPECT_EQ(loaded.GetCommand(10)->GetUsageCount(), 6u);

  // A missing profile key loads nothing.
  CSolCmdProfile other(L"nobody");
  EXPECT_FALSE(other.SerializeRegistry(company, product, FALSE));
}

}  // namespace

namespace {

// Run by check_profile_registry.py: archives a profile under the company and product keys it
// names and prints the total and each stored count for the reader to compare.
TEST(RegistryExport, WriteProfileForReader) {
  // The variable has the form company/product. Without it the test is skipped, so an ordinary run
  // writes no export.
  const char* keys = std::getenv("KAVIRO_PROFILE_EXPORT");
  if (!keys) GTEST_SKIP() << "only for the registry reader script";
  const std::string both = keys;
  const size_t slash = both.find('/');
  ASSERT_NE(slash, std::string::npos);
  // Each char is widened by itself, which is right only for plain ASCII names.
  const std::wstring company(both.begin(), both.begin() + slash),
      product(both.begin() + slash + 1, both.end());
  // Only this case's own key: other programs of the run keep theirs under the same company.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + company + L"\\" + product).c_str());
  CSolCmdProfile profile(L"Export ?profile");
  const UINT ids[] = {32771, 32772, 57600, 0xE110, 40001};
  const UINT counts[] = {12, 5, 1, 7, 0};
  for (size_t i = 0; i < 5; ++i) {
    profile.SetupCommand(CSolCmdItem(ids[i]));
    profile.GetCommand(ids[i])->SetUsageCount(counts[i]);
  }
  // The sum of the counts: 12 + 5 + 1 + 7 + 0.
  profile.m_nTotalUsage = 25;
  ASSERT_TRUE(profile.SerializeRegistry(company.c_str(), product.c_str(), TRUE));
  std::printf("total %u\n", profile.m_nTotalUsage);
  // Commands that are not archivable are not printed, as the reader would find no entry for them.
  for (size_t i = 0; i < 5; ++i)
    if (profile.GetCommand(ids[i])->IsArchivable()) std::printf("count %u %u\n", ids[i], counts[i]);
  // Output to a pipe is buffered in full, so it is flushed here for the script to get the lines.
  std::fflush(stdout);
}

}  // namespace
