// A stand-in for the browser's ieframe.dll in protected mode, for tests: the process counts as
// protected, the save dialog answers the path in KAVIRO_IE_TARGET at once, and the broker's save
// copies the written file there (a cancelled save writes KAVIRO_IE_TARGET with ".cancelled").
#include <windows.h>
#include <objbase.h>

#include <string>

namespace {

std::wstring Target() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableW(L"KAVIRO_IE_TARGET", path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(path) : std::wstring();
}

HANDLE const kState = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5A5A));

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI IEIsProtectedModeProcess(BOOL* result) {
  if (!result) return E_POINTER;
  *result = TRUE;
  return S_OK;
}

__declspec(dllexport) HRESULT WINAPI IEShowSaveFileDialog(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD,
                                                          DWORD, LPWSTR* destination, HANDLE* state) {
  const std::wstring target = Target();
  if (!destination || !state || target.empty()) return S_FALSE;
  const size_t bytes = (target.size() + 1) * sizeof(wchar_t);
  *destination = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!*destination) return E_OUTOFMEMORY;
  memcpy(*destination, target.c_str(), bytes);
  *state = kState;
  return S_OK;
}

__declspec(dllexport) HRESULT WINAPI IESaveFile(HANDLE state, LPCWSTR path) {
  if (state != kState || !path) return E_INVALIDARG;
  return ::CopyFileW(path, Target().c_str(), FALSE) ? S_OK : E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI IECancelSaveFile(HANDLE state) {
  if (state != kState) return E_INVALIDARG;
  HANDLE f =
      ::CreateFileW((Target() + L".cancelled").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  return S_OK;
}

}  // extern "C"
