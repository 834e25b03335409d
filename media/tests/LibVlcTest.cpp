// The libvlc loading: nothing is loaded without a folder that holds libvlc.dll, the process's DLL
// path is never changed, and a library is taken only when it is 2.2 or later and has every
// function the back end calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MediaTestSupport.h"
#include "media/LibVlc.h"

namespace {

using namespace kv::media::test;

std::wstring DllDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = ::GetDllDirectoryW(MAX_PATH, buffer);
  return std::wstring(buffer, n < MAX_PATH ? n : 0);
}

CString TestLibraryFolder(const wchar_t* kind) {
  return CString((TestLibVlcRoot() + L"\\vlc-" + kind).c_str());
}

TEST(LibVlcLoading, WithoutACandidateFolderLoadsNothingAndLeavesTheDllPath) {
  std::wstring before = DllDirectory();
  EXPECT_FALSE(LoadLibVlc());
  EXPECT_EQ(LibVlc(), nullptr);
  EXPECT_FALSE(LoadLibVlc());  // tried once: the answer stands
  EXPECT_EQ(DllDirectory(), before);
  EXPECT_EQ(::GetModuleHandleW(L"libvlc.dll"), nullptr);
}

TEST(LibVlcLoading, TakesOnlyAWholeLibraryOfVersionTwoPointTwoOrLater) {
  std::wstring before = DllDirectory();
  LibVlcApi api = {};
  const CString empty[] = {CString(), CString((RunFolder() + L"\\no-vlc-here").c_str())};
  EXPECT_EQ(LoadLibVlcFrom(empty, 2, &api), nullptr);

  const CString old[] = {TestLibraryFolder(L"old")};
  EXPECT_EQ(LoadLibVlcFrom(old, 1, &api), nullptr);  // 2.1 is refused and freed
  EXPECT_EQ(::GetModuleHandleW((TestLibVlcRoot() + L"\\vlc-old\\libvlc.dll").c_str()), nullptr);

  const CString partial[] = {TestLibraryFolder(L"partial")};
  EXPECT_EQ(LoadLibVlcFrom(partial, 1, &api), nullptr);  // an export missing: refused, not called blind

  // The first folder that holds the library is the one: a missing first candidate is passed over.
  const CString full[] = {CString((RunFolder() + L"\\no-vlc-here").c_str()), TestLibraryFolder(L"full")};
  HMODULE module = LoadLibVlcFrom(full, 2, &api);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(api.get_version(), "3.0.18 Test");
  const void* const* functions = reinterpret_cast<const void* const*>(&api.new_instance);
  for (int i = 0; i < kLibVlcBoundFunctions; ++i) EXPECT_NE(functions[i], nullptr) << i;
  auto calls = reinterpret_cast<const char* (*)()>(
      reinterpret_cast<void*>(::GetProcAddress(module, "kv_test_vlc_calls")));
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(std::string(calls()), "libvlc_get_version\nlibvlc_get_version\n");  // asked, nothing else called
  EXPECT_EQ(DllDirectory(), before);
  ::FreeLibrary(module);

  // Not a library at all.
  std::wstring bogus = RunFolder() + L"\\vlc-bogus";
  ::CreateDirectoryW(bogus.c_str(), nullptr);
  FILE* f = _wfopen((bogus + L"\\libvlc.dll").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("MZ not really", f);
  std::fclose(f);
  const CString notALibrary[] = {CString(bogus.c_str())};
  EXPECT_EQ(LoadLibVlcFrom(notALibrary, 1, &api), nullptr);
}

}  // namespace
