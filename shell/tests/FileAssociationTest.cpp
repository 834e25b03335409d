// "/setdefaultviewer" and "/setdefaulttavroviewer" end without a window and leave the
// association's keys and values, read back with reg.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/AssociationRules.h"
#include "shell/FileAssociation.h"
#include "tests/support/AppTestSupport.h"

namespace {

const wchar_t kFileExts[] = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

std::string query(const std::wstring& key, const wchar_t* name = nullptr) {
  return apptest::reg(L"query " + quoted(key) +
                      (name ? std::wstring(L" /v ") + quoted(name) : std::wstring(L" /ve")));
}

std::string narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += static_cast<char>(c);
  return s;
}

void clean() {
  for (const wchar_t* key : {L"HKCR\\TavroPro.Document", L"HKCR\\Applications\\TavroEditor.exe",
                             L"HKCR\\.Tavro", L"HKLM\\SOFTWARE\\BRENNIX\\TavroPro"})
    apptest::reg(L"delete " + quoted(key) + L" /f");
  apptest::reg(L"delete " + quoted(std::wstring(kFileExts) + L".pdf") + L" /f");
  apptest::reg(L"delete " + quoted(std::wstring(kFileExts) + L".Tavro") + L" /f");
  apptest::reg(L"delete \"HKLM\\SOFTWARE\\RegisteredApplications\" /v Brennix.TavroPro /f");
}

int runViewer(const wchar_t* args) {
  apptest::Started v(quoted(apptest::kaviroPath()) + L" " + args);
  const int code = v.wait(60000);
  EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, nullptr, 0), nullptr);
  return code;
}

}  // namespace

TEST(FileAssociation, SetDefaultViewerWritesEveryKey) {
  clean();
  int code = 0;
  apptest::reg(L"add HKCR\\.pdf /ve /d Other.Document /f", &code);
  ASSERT_EQ(code, 0);
  apptest::reg(L"add " + quoted(std::wstring(kFileExts) + L".pdf\\OpenWithList") + L" /v a /d other.exe /f");
  apptest::reg(L"add " + quoted(std::wstring(kFileExts) + L".pdf\\OpenWithList") + L" /v MRUList /d a /f");

  ASSERT_NE(runViewer(L"/setdefaultviewer"), -1);

  wchar_t shortPath[MAX_PATH] = {};
  GetShortPathNameW(apptest::kaviroPath().c_str(), shortPath, MAX_PATH);
  const std::string command = narrow(kv::app::associationOpenCommand(shortPath));
  const std::string icon = narrow(kv::app::associationIconText(shortPath));
  const std::string program = narrow(kv::app::associationProgramName(shortPath, L"TavroEditor.exe"));
  EXPECT_NE(query(L"HKCR\\TavroPro.Document").find("REG_SZ    PDF File"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\TavroPro.Document\\DefaultIcon").find(icon), std::string::npos);
  EXPECT_NE(query(L"HKCR\\TavroPro.Document\\shell\\open\\command").find(command), std::string::npos);
  EXPECT_NE(query(L"HKCR\\Applications\\TavroEditor.exe\\shell\\open\\command").find(command),
            std::string::npos);
  EXPECT_NE(query(L"HKCR\\Applications\\TavroEditor.exe\\DefaultIcon").find(icon), std::string::npos);
  EXPECT_NE(query(L"HKCR\\Applications\\" + std::wstring(program.begin(), program.end()) +
                  L"\\shell\\open\\command")
                .find(command),
            std::string::npos);

  // The open verb starts a viewer with the path and carries no DDE conversation: viewers run
  // side by side, each with its own book, and a DDE verb would hand every document to whichever
  // running viewer answered first, replacing the book it shows. Nor is the document template's
  // own type registered.
  for (const wchar_t* key :
       {L"HKCR\\TavroPro.Document\\shell\\open\\ddeexec",
        L"HKCR\\Applications\\TavroEditor.exe\\shell\\open\\ddeexec", L"HKCR\\TavroReader.Document"}) {
    int missing = 0;
    apptest::reg(L"query " + quoted(key), &missing);
    EXPECT_NE(missing, 0) << narrow(key);
  }

  const std::wstring pdf = std::wstring(kFileExts) + L".pdf";
  EXPECT_NE(query(pdf, L"Application").find("TavroEditor.exe"), std::string::npos);
  EXPECT_NE(query(pdf, L"Progid").find("TavroPro.Document"), std::string::npos);
  EXPECT_NE(query(pdf, L"_CUR_Progid").find("TavroPro.Document"), std::string::npos);
  EXPECT_NE(query(pdf + L"\\OpenWithList", L"b").find("TavroEditor.exe"), std::string::npos);
  EXPECT_NE(query(pdf + L"\\OpenWithList", L"MRUList").find("REG_SZ    ba"), std::string::npos);
  EXPECT_NE(query(pdf + L"\\OpenWithProgids", L"TavroPro.Document").find("REG_BINARY"), std::string::npos);
  EXPECT_NE(query(std::wstring(kFileExts) + L".Tavro", L"Progid").find("TavroPro.Document"),
            std::string::npos);

  EXPECT_NE(query(L"HKCR\\.pdf").find("TavroPro.Document"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.pdf", L"_OLD_").find("Other.Document"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.pdf", L"_CUR_").find("TavroPro.Document"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.pdf", L"Content Type").find("application/pdf"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.Tavro", L"Content Type").find("application/pdf"), std::string::npos);

  gModulePath = apptest::kaviroPath().c_str();
  gPdfTypeName = L"PDF File";
  const std::wstring caps = L"HKLM\\SOFTWARE\\BRENNIX\\TavroPro\\Capabilities";
  if (LOBYTE(LOWORD(GetVersion())) >= 6) {
    // Vista or later: the registered application and its capabilities under the key the entry
    // names, so that the check reads back what the registration wrote.
    EXPECT_NE(query(L"HKLM\\SOFTWARE\\RegisteredApplications", L"Brennix.TavroPro")
                  .find("SOFTWARE\\BRENNIX\\TavroPro\\Capabilities"),
              std::string::npos);
    EXPECT_NE(query(caps, L"ApplicationDescription").find("Tavro PLAYER 3.0"), std::string::npos);
    EXPECT_NE(query(caps + L"\\FileAssociations", L".pdf").find("TavroPro.Document"), std::string::npos);
    EXPECT_NE(query(caps + L"\\FileAssociations", L".tavro").find("TavroPro.Document"), std::string::npos);
    EXPECT_NE(query(caps + L"\\MIMEAssociations", L"application/pdf").find("TavroPro.Document"),
              std::string::npos);
  } else {
    // Before Vista: no registered application, and the user's choices make the viewer the handler.
    EXPECT_EQ(query(L"HKLM\\SOFTWARE\\RegisteredApplications", L"Brennix.TavroPro").find("Brennix"),
              std::string::npos);
    EXPECT_EQ(query(caps, L"ApplicationDescription").find("Tavro"), std::string::npos);
    EXPECT_TRUE(IsDefaultPdfViewer());
  }
  gPdfTypeName = L"PDF File";  // string 128 of Kaviro.exe, which this program's table lacks
  EXPECT_TRUE(IsProgIdRegistered());

  // A second registration only moves the viewer's letter to the front and keeps "_OLD_".
  apptest::reg(L"add " + quoted(pdf + L"\\OpenWithList") + L" /v MRUList /d ab /f");
  ASSERT_NE(runViewer(L"/setdefaultviewer"), -1);
  EXPECT_NE(query(pdf + L"\\OpenWithList", L"MRUList").find("REG_SZ    ba"), std::string::npos);
  EXPECT_EQ(query(pdf + L"\\OpenWithList", L"c").find("REG_SZ"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.pdf", L"_OLD_").find("Other.Document"), std::string::npos);
  clean();
}

TEST(FileAssociation, TavroSwitchRegistersOnlyTavro) {
  clean();
  apptest::reg(L"add HKCR\\.pdf /ve /d Other.Document /f");
  ASSERT_NE(runViewer(L"/setdefaulttavroviewer"), -1);
  EXPECT_NE(query(std::wstring(kFileExts) + L".Tavro", L"Progid").find("TavroPro.Document"),
            std::string::npos);
  EXPECT_NE(query(L"HKCR\\.Tavro").find("TavroPro.Document"), std::string::npos);
  EXPECT_NE(query(L"HKCR\\.pdf").find("Other.Document"), std::string::npos);
  EXPECT_EQ(query(std::wstring(kFileExts) + L".pdf", L"Progid").find("TavroPro"), std::string::npos);
  clean();
}

TEST(FileAssociation, WithoutTheAssociationObject) {
  CoInitialize(nullptr);
  // Wine answers what it has; where it has no object the answers are empty and false.
  const CString handler = QueryCurrentDefaultHandler();
  const bool set = SetAppAsDefaultHandler(L"Brennix.TavroPro", L".pdf");
  if (handler.IsEmpty()) {
    EXPECT_FALSE(set);
  }
  CoUninitialize();
}
