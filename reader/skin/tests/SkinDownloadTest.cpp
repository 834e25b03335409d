// Skins named by web addresses, fetched from loopback servers (tests/support/http) that serve a
// folder of this test's files, cut, stall or answer 404.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "reader/skin/SkinDownload.h"
#include "reader/skin/SkinFiles.h"
#include "reader/skin/tests/SkinTestFiles.h"
#include "services/http/Request.h"
#include "tests/support/HttpTestServer.h"

namespace {

using skintest::Bmp;
using skintest::DigestName;
using skintest::Exists;
using skintest::Folder;
using skintest::Narrow;
using skintest::ReadBytes;
using skintest::WriteBytes;

class SkinDownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
    gSkinFolder = local.path.c_str();
    gSkinFile = L"before.skn";
  }
  void TearDown() override {
    SetSkinDownloadTimeLimit(120000);
    Request::SetDefaultTimeout(30000);
  }

  // A server of the served folder with further options.
  int Serve(const std::string& options = "") {
    const std::string folder = httptest::unixPath(served.path);
    EXPECT_FALSE(folder.empty());
    const int port = httptest::start("dir=" + folder + (options.empty() ? "" : "&" + options));
    EXPECT_NE(port, 0);
    return port;
  }
  // Written with the scheme in capitals, as a skin's address may be.
  std::wstring Address(int port, const std::string& name) const {
    const std::string url = httptest::url(port, "/skin/" + name);
    return L"HTTP" + std::wstring(url.begin() + 4, url.end());
  }
  // A picture on the server; its name.
  std::string Picture(int seed) {
    const std::string bytes = Bmp(4, 3, seed);
    const std::wstring name = DigestName(bytes);
    WriteBytes(served / name, bytes);
    return Narrow(name);
  }
  void ServeText(const std::string& name, const std::string& text) {
    WriteBytes(served / std::wstring(name.begin(), name.end()), text);
  }
  static std::vector<std::string> Paths(int port, size_t atLeast = 0) {
    std::vector<std::string> paths;
    for (const JsonValue& request : httptest::requests(port, atLeast)) {
      const JsonValue* path = request.find("path");
      paths.push_back(path ? path->text : std::string());
    }
    return paths;
  }

  skintest::SkinGlobalsKept kept;
  Folder served, local;
};

TEST_F(SkinDownloadTest, ASkinIsFetchedInOrderAndBecomesCurrentThenOnlyWhatIsMissingOrStale) {
  std::map<std::string, std::string> p;
  for (const char* key : {"L1", "L2", "F", "I1", "I2", "B1", "B3", "T", "P1", "P2", "P4", "H1", "H2"})
    p[key] = Picture(int(p.size()) + 1);
  ServeText("TavroReader.skn",
            "[Logo]\nNormal=" + p["L1"] + "\nFullScreen=" + p["L2"] +
                "\n[Skin]\nExtraSubSkinList=Extra\nExtra=extra.skn\nNormal=missing.skn\nFullScreen=full.skn\n"
                "[Images]\nPlain=" +
                p["I1"] + "\nOver=" + p["I2"] +
                "\n[Buttons]\nNumOfButtons=2147483647\n[Button-01]\nType=Bitmap\nPlain=" + p["B1"] +
                "\n[Button-02]\nType=TEXT\nPlain=" + p["T"] + "\n[Button-03]\nType=BITMAP\nOver=" + p["B3"] +
                "\n[PopupButton-01]\nImg=" + p["P1"] + "\n[PopupButton-02]\nImg=" + p["P2"] +
                "\n[PopupButton-04]\nImg=" + p["P4"] + "\n[PageTurnHandle]\nNext=" + p["H1"] +
                "\nPrevV=" + p["H2"] + "\n[String]\nIDS_TITLE_DOWNLOADING=Fetching\n");
  ServeText("extra.skn", "[Skin]\n");
  ServeText("full.skn", "[Images]\nPlain=" + p["F"] + "\n");
  const int port = Serve();

  ASSERT_EQ(DownloadSkin(Address(port, "TavroReader.skn").c_str(), TRUE), 1);
  EXPECT_EQ(gSkinFile, L"TavroReader.skn");
  EXPECT_EQ(GetSkinString(L"IDS_TITLE_DOWNLOADING"), L"Fetching");
  auto path = [](const std::string& name) { return "/skin/" + name; };
  // The popup button after the gap and the text button's picture are never asked for.
  const std::vector<std::string> order = {
      path("TavroReader.skn"), path(p["L1"]), path(p["L2"]), path("extra.skn"), path("missing.skn"),
      path("full.skn"),        path(p["F"]),  path(p["I1"]), path(p["I2"]),     path(p["B1"]),
      path(p["B3"]),           path(p["P1"]), path(p["P2"]), path(p["H1"]),     path(p["H2"])};
  EXPECT_EQ(Paths(port, order.size()), order);
  EXPECT_FALSE(Exists(local / std::wstring(p["P4"].begin(), p["P4"].end())));

  // Again: only the sub-skin the server lacks is asked for once more.
  ASSERT_EQ(DownloadSkin(Address(port, "TavroReader.skn").c_str(), TRUE), 1);
  std::vector<std::string> again = order;
  again.push_back(path("missing.skn"));
  EXPECT_EQ(Paths(port, again.size()), again);

  // A picture spoilt by one byte is fetched again and whole.
  const std::wstring spoilt = local / std::wstring(p["I2"].begin(), p["I2"].end());
  std::string bytes = ReadBytes(spoilt);
  bytes[40] ^= 1;
  WriteBytes(spoilt, bytes);
  ASSERT_EQ(DownloadSkin(Address(port, "TavroReader.skn").c_str(), TRUE), 1);
  again.push_back(path("missing.skn"));
  again.push_back(path(p["I2"]));
  EXPECT_EQ(Paths(port, again.size()), again);
  EXPECT_EQ(ReadBytes(spoilt), ReadBytes(served / std::wstring(p["I2"].begin(), p["I2"].end())));
}

TEST_F(SkinDownloadTest, AMissingRequiredPictureFailsAndKeepsTheCurrentSkin) {
  const std::string present = Picture(1);
  ServeText("a.skn",
            "[Logo]\nNormal=" + present + "\nFullScreen=" + Narrow(DigestName(Bmp(4, 3, 99))) + "\n");
  const int port = Serve();
  EXPECT_EQ(DownloadSkin(Address(port, "a.skn").c_str(), TRUE), 0);
  EXPECT_EQ(gSkinFile, L"before.skn");
  SetSkinFile(Address(port, "a.skn").c_str());
  EXPECT_EQ(gSkinFile, L"before.skn");

  // An address without a file name asks nothing.
  EXPECT_EQ(DownloadSkin(Address(port, "").c_str(), TRUE), 0);
  const size_t before = Paths(port).size();
  EXPECT_EQ(DownloadSkin(Address(port, "").c_str(), TRUE), 0);
  EXPECT_EQ(Paths(port).size(), before);
}

TEST_F(SkinDownloadTest, SubSkinsNamingEachOtherAreFetchedOnceEach) {
  ServeText("a.skn", "[Skin]\nNormal=b.skn\n");
  ServeText("b.skn", "[Skin]\nNormal=a.skn\nScrap=b.skn\n");
  const int port = Serve();
  ASSERT_EQ(DownloadSkin(Address(port, "a.skn").c_str(), TRUE), 1);
  EXPECT_EQ(Paths(port, 2), (std::vector<std::string>{"/skin/a.skn", "/skin/b.skn"}));
  EXPECT_EQ(gSkinFile, L"a.skn");
}

// A skin whose address starts "HTTPS://" in capitals comes over TLS, its certificate checked: the
// server's certificate for 127.0.0.1 is signed by a test root, written for the test into the
// machine's root certificates of the test's Wine prefix before the process's first secure
// connection (the system reads them once) and taken out after.
TEST_F(SkinDownloadTest, AnHttpsAddressInCapitalsIsFetchedOverACheckedConnection) {
  const std::string picture = Picture(7);
  ServeText("secure.skn", "[Logo]\nNormal=" + picture + "\n");
  Folder certificates;
  const int port = Serve("tls=" + httptest::unixPath(certificates.path));
  ASSERT_NE(port, 0);
  const std::string root = ReadBytes(certificates / L"ca.der");
  ASSERT_FALSE(root.empty());
  BYTE digest[20] = {};
  DWORD digestLength = sizeof(digest);
  ASSERT_TRUE(CryptHashCertificate(0, CALG_SHA1, 0, reinterpret_cast<const BYTE*>(root.data()),
                                   DWORD(root.size()), digest, &digestLength));
  std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
  for (BYTE b : digest) {
    wchar_t hex[3];
    swprintf(hex, 3, L"%02X", b);
    key += hex;
  }
  // The stored form: the certificate's property (32), its flags and length, then its bytes.
  std::string blob(12, '\0');
  const DWORD head[3] = {0x20, 1, DWORD(root.size())};
  memcpy(blob.data(), head, sizeof(head));
  blob += root;
  HKEY stored = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &stored, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(stored, L"Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                 DWORD(blob.size()));
  RegCloseKey(stored);

  const std::string url = httptest::url(port, "/skin/secure.skn");
  ASSERT_EQ(url.compare(0, 7, "http://"), 0);
  const std::wstring address = L"HTTPS" + std::wstring(url.begin() + 4, url.end());
  const int fetched = DownloadSkin(address.c_str(), TRUE);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(Paths(port, 2), (std::vector<std::string>{"/skin/secure.skn", "/skin/" + picture}));
  EXPECT_TRUE(Exists(local / std::wstring(picture.begin(), picture.end())));
  EXPECT_EQ(gSkinFile, L"secure.skn");
}

TEST_F(SkinDownloadTest, AHostileSkinNeverWritesOrDeletesOutsideTheSkinFolder) {
  // A file beside the skin folder that the skin names in every way that could reach it.
  const std::wstring victim = local.path + L"_victim.bmp";
  WriteBytes(victim, "precious");
  const std::string outside = Narrow(local.path.substr(local.path.rfind(L'\\') + 1)) + "_victim.bmp";
  const std::string handle = Picture(5);
  for (const std::string& name :
       {"..\\" + outside, "../" + outside, Narrow(victim), "/" + outside, "sub/../../" + outside}) {
    ServeText("evil.skn", "[Logo]\nNormal=" + name + "\n");
    const int port = Serve();
    EXPECT_EQ(DownloadSkin(Address(port, "evil.skn").c_str(), TRUE), 0) << name;
    EXPECT_EQ(Paths(port, 1), std::vector<std::string>{"/skin/evil.skn"}) << name;
    DeleteFileW((local / L"evil.skn").c_str());
    // An optional picture of such a name is skipped and the rest still comes.
    ServeText("popup.skn", "[PopupButton-01]\nImg=" + name + "\n[PageTurnHandle]\nNext=" + handle + "\n");
    EXPECT_EQ(DownloadSkin(Address(port, "popup.skn").c_str(), FALSE), 1) << name;
    DeleteFileW((local / L"popup.skn").c_str());
  }
  EXPECT_EQ(ReadBytes(victim), "precious");
  DeleteFileW(victim.c_str());
  EXPECT_FALSE(DeleteStaleSkinImage(L"http://127.0.0.1:1/skin/", L"C:\\Windows\\win.ini"));
  EXPECT_TRUE(DeleteStaleSkinImage(L"http://127.0.0.1:1/skin/", L""));
}

TEST_F(SkinDownloadTest, ACutOrOversizedAnswerLeavesThePreviousFile) {
  const std::wstring target = local / L"kept.bin";
  WriteBytes(target, "previous");
  int port = httptest::start("size=1000&cut=100");
  ASSERT_NE(port, 0);
  const std::string bytes = httptest::url(port, "/bytes.bin");
  EXPECT_FALSE(DownloadUrlToFile(std::wstring(bytes.begin(), bytes.end()).c_str(), target.c_str()));
  EXPECT_EQ(ReadBytes(target), "previous");
  EXPECT_FALSE(Exists(target + L".download"));

  // One byte above the cap (zeros, made by setting the file's end).
  HANDLE big =
      CreateFileW((served / L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = (32 << 20) + 1;
  SetFilePointerEx(big, end, nullptr, FILE_BEGIN);
  SetEndOfFile(big);
  CloseHandle(big);
  port = Serve();
  EXPECT_FALSE(DownloadUrlToFile(Address(port, "big.bin").c_str(), target.c_str()));
  EXPECT_EQ(ReadBytes(target), "previous");

  // A whole answer replaces it.
  port = httptest::start("size=1000");
  const std::string whole = httptest::url(port, "/bytes.bin");
  EXPECT_TRUE(DownloadUrlToFile(std::wstring(whole.begin(), whole.end()).c_str(), target.c_str()));
  EXPECT_EQ(ReadBytes(target).size(), 1000u);
}

TEST_F(SkinDownloadTest, AStallingOrTricklingServerCannotHoldTheDownload) {
  Request::SetDefaultTimeout(1500);
  // Longer than the first piece the server sends before it stalls.
  ServeText("slow.skn", "[Logo]\nNormal=" + Picture(1) + "\n" + std::string(10000, ';') + "\n");
  int port = Serve("stall=100");
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(DownloadSkin(Address(port, "slow.skn").c_str(), TRUE), 0);
  EXPECT_LT(GetTickCount64() - start, 20000u);
  EXPECT_FALSE(Exists(local / L"slow.skn"));

  // Bytes that keep coming, slowly, end at the whole download's limit.
  SetSkinDownloadTimeLimit(2000);
  port = Serve("wholerate=100");
  start = GetTickCount64();
  EXPECT_EQ(DownloadSkin(Address(port, "slow.skn").c_str(), TRUE), 0);
  EXPECT_LT(GetTickCount64() - start, 10000u);
  EXPECT_EQ(gSkinFile, L"before.skn");
}

}  // namespace
