// The local talker: MySelf.xml read and written, the user name without it, and the device
// identity of this machine (adapter addresses and the system volume).
#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <string>

#include "talk/CTalkClient.h"
#include "talk/CTalker.h"
#include "talk/LocalTalker.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

using LocalTalker = TalkTest;

bool IsHexUpper(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
  }
  return true;
}

// Keeps the user's MySelf.xml aside for a case that writes the default one. Wine puts the
// Documents folder of every prefix in the same home folder, so the programs that run side by
// side take turns: a file created exclusively on the host's file system is the lock.
class DefaultMySelf {
public:
  DefaultMySelf() {
    const ULONGLONG until = ::GetTickCount64() + 120000;
    do {
      lock = ::CreateFileW(L"Z:\\tmp\\kaviro-myself-test.lock", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (lock != INVALID_HANDLE_VALUE) break;
      ::Sleep(50);
    } while (::GetTickCount64() < until);
    path = MySelfPath();
    aside = path + L".kept";
    had = ::MoveFileExW(path, aside, MOVEFILE_REPLACE_EXISTING) != 0;
  }
  ~DefaultMySelf() {
    ::DeleteFileW(path);
    if (had) ::MoveFileExW(aside, path, MOVEFILE_REPLACE_EXISTING);
    if (lock != INVALID_HANDLE_VALUE) ::CloseHandle(lock);
  }
  DefaultMySelf(const DefaultMySelf&) = delete;
  DefaultMySelf& operator=(const DefaultMySelf&) = delete;
  CString path;

private:
  HANDLE lock = INVALID_HANDLE_VALUE;
  CString aside;
  bool had = false;
};

TEST_F(LocalTalker, MySelfKeepsTheUserInfoAndTheMachineKeepsItsIdentity) {
  DefaultMySelf mine;
  ASSERT_FALSE(mine.path.IsEmpty());
  const CString userName = [] {
    wchar_t name[260] = {};
    DWORD size = 260;
    ::GetUserNameW(name, &size);
    return CString(name);
  }();
  {
    CTalkClient client;  // no file: the Windows user name
    EXPECT_EQ(client.localTalker->GetAttribute(L"nm"), userName);
    EXPECT_EQ(client.localTalker->volumeId, CString(CA2W(GetVolumeIdentity())));
    EXPECT_EQ(client.localTalker->macAddr, CString(CA2W(GetMacAddressList())));
  }
  CTalker written;
  written.volumeId = L"ELSEWHERE";
  written.macAddr = L"000000000000";
  written.SetAttribute(L"nm", L"\xAE40\xCCA0\xC218");  // a Korean name
  written.SetAttribute(L"telno", L"010-1234");
  written.SetAttribute(L"email", L"kim@school.test");
  written.SetAttribute(L"company", L"A & B <School>");
  ASSERT_EQ(written.SaveMySelf(nullptr), 1);
  const std::string bytes = ReadTestFile(std::wstring(mine.path.GetString()));
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("<talker volumeId=\"ELSEWHERE\""), std::string::npos) << bytes;
  {
    CTalkClient client;
    CTalker* talker = client.localTalker;
    EXPECT_EQ(talker->GetAttribute(L"nm"), CString(L"\xAE40\xCCA0\xC218"));
    EXPECT_EQ(talker->GetAttribute(L"telno"), CString(L"010-1234"));
    EXPECT_EQ(talker->GetAttribute(L"email"), CString(L"kim@school.test"));
    EXPECT_EQ(talker->GetAttribute(L"company"), CString(L"A & B <School>"));
    EXPECT_EQ(talker->volumeId, CString(CA2W(GetVolumeIdentity())));  // this machine's
    EXPECT_EQ(talker->macAddr, CString(CA2W(GetMacAddressList())));
  }
  // A file whose userinfo has no "nm" leaves the name absent.
  ASSERT_TRUE(WriteTestFile(std::wstring(mine.path.GetString()),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><talker volumeId=\"V\" macAddr=\"M\">"
                            "<userinfo telno=\"1\"/></talker>"));
  {
    CTalkClient client;
    CString value;
    EXPECT_FALSE(client.localTalker->userInfo.Lookup(L"nm", value));
    EXPECT_EQ(client.localTalker->GetAttribute(L"telno"), CString(L"1"));
  }
  // A file that does not parse, or has another root, falls back to the user name.
  for (const char* text : {"<talker", "<?xml version=\"1.0\"?><person nm=\"x\"/>"}) {
    ASSERT_TRUE(WriteTestFile(std::wstring(mine.path.GetString()), text));
    CTalkClient client;
    EXPECT_EQ(client.localTalker->GetAttribute(L"nm"), userName) << text;
  }
}

TEST_F(LocalTalker, LoadAndSaveResults) {
  TestTempFolder folder;
  const std::wstring path = folder.Path(L"MySelf.xml");
  CTalker talker;
  EXPECT_EQ(talker.LoadMySelf(path.c_str()), -1);  // no file there
  ASSERT_TRUE(WriteTestFile(path, "<other/>"));
  EXPECT_EQ(talker.LoadMySelf(path.c_str()), 0);
  ASSERT_TRUE(WriteTestFile(path, "<talker"));
  EXPECT_EQ(talker.LoadMySelf(path.c_str()), -1);

  talker.SetAttribute(L"nm", L"first");
  ASSERT_EQ(talker.SaveMySelf(path.c_str()), 1);
  // A save that cannot be written keeps the last good file: its sibling is a folder here.
  const std::wstring saving = path + L".saving";
  ASSERT_TRUE(::CreateDirectoryW(saving.c_str(), nullptr));
  talker.SetAttribute(L"nm", L"second");
  EXPECT_EQ(talker.SaveMySelf(path.c_str()), 1);  // not reported, as before
  CTalker read;
  EXPECT_EQ(read.LoadMySelf(path.c_str()), 1);
  EXPECT_EQ(read.GetAttribute(L"nm"), CString(L"first"));
  ::RemoveDirectoryW(saving.c_str());
  EXPECT_EQ(talker.SaveMySelf(path.c_str()), 1);
  EXPECT_EQ(read.LoadMySelf(path.c_str()), 1);
  EXPECT_EQ(read.GetAttribute(L"nm"), CString(L"second"));
}

TEST_F(LocalTalker, AdapterAddressesFromAChain) {
  IP_ADAPTER_INFO chain[4] = {};
  const BYTE a[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  const BYTE b[6] = {0xFF, 0, 0, 0, 0, 1};
  std::memcpy(chain[0].Address, a, 6);
  chain[0].AddressLength = 6;
  std::memcpy(chain[1].Address, a, 6);  // the same card twice
  chain[1].AddressLength = 6;
  std::memset(chain[2].Address, 7, 8);
  chain[2].AddressLength = 8;  // skipped
  std::memcpy(chain[3].Address, b, 6);
  chain[3].AddressLength = 6;
  for (int i = 0; i < 3; ++i) chain[i].Next = &chain[i + 1];
  EXPECT_EQ(MacAddressListOf(chain), CStringA("001A2B3C4D5E|FF0000000001"));
  chain[1].Address[5] = 0x5F;
  EXPECT_EQ(MacAddressListOf(chain), CStringA("001A2B3C4D5E|001A2B3C4D5F|FF0000000001"));
  chain[0].AddressLength = 200;  // beyond the record: skipped, never read
  EXPECT_EQ(MacAddressListOf(chain), CStringA("001A2B3C4D5F|FF0000000001"));
  EXPECT_EQ(MacAddressListOf(nullptr), CStringA(""));

  // This machine's list: 12-digit entries, or nothing.
  const CStringA macs = GetMacAddressList();
  const CString real(CA2W(macs.GetString()));
  int count = 0;
  IP_ADAPTER_INFO* list = GetAdapterList(&count);
  free(list);
  if (!real.IsEmpty()) {
    int at = 0;
    CString entry = real.Tokenize(L"|", at);
    while (!entry.IsEmpty()) {
      EXPECT_EQ(entry.GetLength(), 12) << CStringA(real).GetString();
      EXPECT_TRUE(IsHexUpper(entry));
      entry = real.Tokenize(L"|", at);
    }
    EXPECT_GE(count, 1);
  }
}

TEST_F(LocalTalker, VolumeIdentityIsTheFormThePrefixOffers) {
  char system[MAX_PATH] = {};
  ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
  const std::string root = std::string(system).substr(0, 3);
  DWORD serial = 0;
  ASSERT_TRUE(::GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  char guid[MAX_PATH] = {};
  const bool hasGuid =
      ::GetVolumeNameForVolumeMountPointA(root.c_str(), guid, MAX_PATH) && std::strchr(guid, '{');
  char buffer[260];
  const int length = FormatVolumeIdentity(buffer);
  EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
  EXPECT_EQ(FormatVolumeIdentity(nullptr), length);
  const CString text(buffer);
  EXPECT_EQ(length, hasGuid ? 40 : 32) << buffer;
  EXPECT_TRUE(IsHexUpper(text)) << buffer;
  char serialText[9];
  std::snprintf(serialText, sizeof serialText, "%08lX", static_cast<unsigned long>(serial));
  EXPECT_EQ(std::string(buffer, 8), serialText);
  EXPECT_EQ(GetVolumeIdentity(), CStringA(buffer));
}

}  // namespace
