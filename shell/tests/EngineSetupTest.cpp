// The engine set-up in process: the resource pack unpacked into a folder with Hangul in its
// path, the settings made from the configuration text finding the pack's CMaps and font, the
// use count, the report hand-off and the version text.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/AppFolders.h"
#include "shell/EngineSetup.h"
#include "shell/EngineSetupRules.h"
#include "tests/support/AppTestSupport.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "services/files/FileUtils.h"
#include "services/zip/ZipArchive.h"

namespace {

// Kaviro.exe's resources, read without running it.
struct KaviroModule {
  // Loaded as a data file, the module runs no code and its imports are not resolved; it serves for
  // resource look-ups only.
  HMODULE module = LoadLibraryExW(apptest::kaviroPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ~KaviroModule() {
    if (module) FreeLibrary(module);
  }
  // The null test must come first: FindResourceW with a null module would search the test program
  // itself.
  bool hasPack() const { return module && FindResourceW(module, MAKEINTRESOURCEW(192), L"DATA"); }
};

// Whatever an earlier run left is deleted first, so that the files found later can only come from
// the test.
std::wstring freshFolder(const wchar_t* name) {
  std::wstring folder = std::wstring(GetTempFolder().GetString()) + L"\\" + name;
  DeleteFolderTree(folder.c_str());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Files below a folder (relative names with '/') and their modification times.
void listFiles(const std::wstring& root, const std::wstring& relative,
               std::vector<std::pair<std::wstring, FILETIME>>& out) {
  // The relative part must be empty or end with a backslash: "CMap\" searches root\CMap\* and
  // gives names such as "CMap\file". Folders are entered but not listed, so an empty one leaves no
  // trace.
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((root + L"\\" + relative + L"*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    // Following "." or ".." would recurse without end.
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      listFiles(root, relative + name + L"\\", out);
    else
      out.push_back({relative + name, data.ftLastWriteTime});
  } while (FindNextFileW(h, &data));
  FindClose(h);
}

// Gives the names the pack itself lists, to compare with what was unpacked. The resource is first
// written to a temporary file because ZipOpenArchive takes a path. If the archive does not open,
// the set stays empty.
std::set<std::wstring> packEntries(HMODULE module) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(192), L"DATA");
  const void* bytes = LockResource(LoadResource(module, found));
  const std::wstring copy = std::wstring(GetTempFolder().GetString()) + L"\\pack-listing.zip";
  FILE* f = _wfopen(copy.c_str(), L"wb");
  fwrite(bytes, 1, SizeofResource(module, found), f);
  fclose(f);
  std::set<std::wstring> names;
  ZipArchive* archive = ZipNewArchive();
  if (ZipOpenArchive(CStringToUtf8(copy.c_str()).c_str(), archive)) {
    for (ZipCentralRecord* entry : archive->entries) {
      // A name ending in "/" is a folder entry; listFiles reports files only, so it would never
      // match.
      if (entry->name.empty() || entry->name.back() == '/') continue;
      std::wstring name = Utf8ToCString(entry->name.c_str()).GetString();
      // Zip names use "/" while listFiles builds its names with a backslash.
      for (wchar_t& c : name) c = c == L'/' ? L'\\' : c;
      names.insert(name);
    }
  }
  ZipFreeArchive(archive);
  DeleteFileW(copy.c_str());
  return names;
}

}  // namespace

// Follows the pack from the resource to a working engine: unpack, unpack again without rewriting,
// make the settings, look up a CMap and a font through them, then count the uses down to zero. The
// steps build on one another, since the look-ups need the unpacked files.
TEST(EngineSetup, PackUnpacksOnceAndFeedsTheEngine) {
  KaviroModule kaviro;
  ASSERT_NE(kaviro.module, nullptr);
  if (!kaviro.hasPack()) GTEST_SKIP() << "this build ships no resource pack";
  const std::wstring folder = freshFolder(L"\uD55C\uAE00 base");
  ASSERT_TRUE(ExtractResourcePack(kaviro.module, folder.c_str()));

  std::vector<std::pair<std::wstring, FILETIME>> first, second;
  listFiles(folder, L"", first);
  std::set<std::wstring> unpacked;
  for (auto& f : first) unpacked.insert(f.first);
  EXPECT_EQ(unpacked, packEntries(kaviro.module));  // exactly what the pack lists: no archive left

  // The pause makes a rewritten file carry a clearly later time, so that the comparison below
  // would notice it.
  Sleep(1100);
  ASSERT_TRUE(ExtractResourcePack(kaviro.module, folder.c_str()));
  listFiles(folder, L"", second);
  // The loop pairs the two listings by index, so their lengths must agree before it runs.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(CompareFileTime(&first[i].second, &second[i].second), 0)
        << "rewritten: " << first[i].first.size();

  // The settings are shared by the whole process; a use left over from another test would turn the
  // set-up below into a mere count.
  ASSERT_EQ(gEngineSettings, nullptr);
  InitEngineGlobals(folder.c_str(), nullptr);
  ASSERT_NE(gEngineSettings, nullptr);
  ByteString collection("Adobe-Korea1"), name("UniKS-UCS2-H");
  PdfCMap* cmap = gEngineSettings->getCMap(&collection, &name);
  EXPECT_NE(cmap, nullptr);
  // getCMap hands out a reference, which is given back here. The font name further down belongs to
  // the caller too and is deleted.
  if (cmap) cmap->release();
  int face = -1;
  ByteString* font = gEngineSettings->findCollectionFontFile(&collection, &face);
  ASSERT_NE(font, nullptr);
  const CString fontPath = Utf8ToCString(font->data);
  delete font;
  // The 21 characters are the slash, the 16 letters of the name and ".TTF". The slash is the one
  // the configuration text puts between the base folder and the font.
  EXPECT_EQ(fontPath.Right(21), CString(L"/KOPUBDOTUMMEDIUM.TTF"));
  EXPECT_NE(GetFileAttributesW(fontPath), INVALID_FILE_ATTRIBUTES) << "the configured font is not the pack's";

  // The configuration file is gone once the settings are made.
  WIN32_FIND_DATAW data;
  // The pattern fits the names engineConfigurationFileName makes, whatever number they carry.
  HANDLE h = FindFirstFileW((std::wstring(GetTempFolder().GetString()) + L"\\tavro-*.cfg").c_str(), &data);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);

  // A second set-up only counts; one tear-down keeps the settings.
  EngineSettings* made = gEngineSettings;
  InitEngineGlobals(folder.c_str(), nullptr);
  EXPECT_EQ(EngineUseCount(), 2);
  EXPECT_EQ(gEngineSettings, made);
  // The count drops from 2 to 1 and the settings stay; the second call reaches 0 and sets the
  // pointer to null.
  FreeEngineGlobals();
  EXPECT_EQ(gEngineSettings, made);
  FreeEngineGlobals();
  EXPECT_EQ(gEngineSettings, nullptr);
  EXPECT_EQ(EngineUseCount(), 0);
  DeleteFolderTree(folder.c_str());
}

TEST(EngineSetup, NoPackLeavesTheFolderAlone) {
  const std::wstring folder = freshFolder(L"no pack");
  // The null handle stands for the running test program, which has no such pack. The call must
  // fail without leaving a file behind.
  EXPECT_FALSE(ExtractResourcePack(GetModuleHandleW(nullptr), folder.c_str()));
  std::vector<std::pair<std::wstring, FILETIME>> files;
  listFiles(folder, L"", files);
  EXPECT_TRUE(files.empty());
}

namespace {

// Shared by the pumping thread and the watcher. Only stop is touched by both at once and so is
// atomic; the set and the texts are filled by the watcher and read after it has been joined, so
// they need no lock.
struct BoxWatch {
  std::atomic<bool> stop{false};
  std::set<HWND> boxes;
  std::vector<std::wstring> texts;
};

// Joins the texts of a box's child windows, each followed by "|". Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK collectText(HWND child, LPARAM data) {
  wchar_t text[256] = {};
  GetWindowTextW(child, text, 256);
  if (text[0]) reinterpret_cast<std::wstring*>(data)->append(text).append(L"|");
  return TRUE;
}

BOOL CALLBACK findBox(HWND hwnd, LPARAM data) {
  auto* watch = reinterpret_cast<BoxWatch*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  // Only visible dialogs of this process count; #32770 is the window class of standard dialogs and
  // message boxes. The process check keeps the watcher from closing other programs' dialogs.
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && lstrcmpW(cls, L"#32770") == 0 &&
      !watch->boxes.count(hwnd)) {
    // Remembered before it is closed: a box may still be there on the next pass 30 ms later and
    // must not be counted twice.
    watch->boxes.insert(hwnd);
    std::wstring text;
    EnumChildWindows(hwnd, collectText, reinterpret_cast<LPARAM>(&text));
    watch->texts.push_back(text);
    // Posted rather than sent, so the watcher does not wait for the box; IDOK acts like a press of
    // the OK button.
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

// Pumps this thread's messages for the time given while another thread closes every box.
void pumpAndWatch(DWORD ms, BoxWatch& watch) {
  // Closing needs a thread of its own, because a message box opened from DispatchMessageW holds
  // this one until it is dismissed.
  std::thread watcher([&] {
    while (!watch.stop) {
      EnumWindows(findBox, reinterpret_cast<LPARAM>(&watch));
      Sleep(30);
    }
  });
  const DWORD start = GetTickCount();
  // The unsigned difference stays right even when the tick count wraps around to zero.
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  watch.stop = true;
  // Joined before returning, so that the caller may read the texts and the thread does not outlive
  // its reference to watch.
  watcher.join();
}

}  // namespace

// The worker only hands its reports over; the box opens when this thread, which set the engine up,
// pumps its messages. Three reports go in and one box comes out.
TEST(EngineSetup, InternalErrorsFromWorkersShowOneBoxOnThisThread) {
  const std::wstring folder = freshFolder(L"reports");
  InitEngineGlobals(folder.c_str(), nullptr);
  std::thread worker([] {
    EngineErrorCallback(nullptr, 1, 1234, "x");  // never shown
    EngineErrorCallback(nullptr, 7, -1, "boom");
    EngineErrorCallback(nullptr, 7, -1, "boom");  // a repeat while the first waits: dropped
  });
  // The join would hang if a report waited for its box, since nothing closes boxes until
  // pumpAndWatch runs.
  worker.join();  // the worker returned without waiting on any box
  BoxWatch watch;
  pumpAndWatch(4000, watch);
  // Freed before the assertions: a failed ASSERT leaves the test at once and would keep the engine
  // in use for later tests.
  FreeEngineGlobals();
  ASSERT_EQ(watch.texts.size(), 1u);
  EXPECT_NE(watch.texts[0].find(L"Internal Error: boom"), std::wstring::npos);
  EXPECT_EQ(watch.texts[0].find(L"Syntax"), std::wstring::npos);
}

TEST(EngineSetup, VersionTextOfKaviro) {
  wchar_t version[100];
  // Without a version block the result is 0 and the buffer holds an empty text, not its earlier
  // content.
  EXPECT_EQ(GetModuleVersionString(GetModuleHandleW(nullptr), version), 0);  // no version block here
  EXPECT_STREQ(version, L"");
  // Kaviro.exe's: its version resource's file version, and the command profile made of it.
  const std::wstring exe = apptest::kaviroPath();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
  wchar_t* text = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\FileVersion",
                             reinterpret_cast<void**>(&text), &length));
  // The text points into data, so it is copied to a string of its own.
  std::wstring dotted = text;  // "0.1.0.0"
  ASSERT_GT(GetFileVersionString(exe.c_str(), version), 0);
  std::wstring commas = version;
  // The version may come with commas where the resource has dots; after the change the two must be
  // equal, and the profile name must hold the dotted form.
  for (wchar_t& c : commas) c = c == L',' ? L'.' : c;
  EXPECT_EQ(commas, dotted);
  EXPECT_EQ(kv::app::commandProfileName(version), L"TavroPlayer-" + dotted + L"-B-A");
}
