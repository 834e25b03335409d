/*
 * Routes open requests to an installed launcher, or to a static one that calls ShellExecuteW.
 */
#include "book/BookLauncher.h"

#include <shellapi.h>

#include "book/CPDFBook.h"

namespace {

class ShellLauncher : public BookLauncher {
public:
  INT_PTR Open(LPCWSTR file, LPCWSTR parameters) override {
    return OpenShown(file, parameters, SW_SHOWNORMAL);
  }
  INT_PTR OpenShown(LPCWSTR file, LPCWSTR parameters, int show) override {
    // The returned HINSTANCE is no real handle, only a number to compare with 32.
    return (INT_PTR)ShellExecuteW(nullptr, L"open", file, parameters, nullptr, show);
  }
};

ShellLauncher shellLauncher;
BookLauncher* installed = nullptr;

}  // namespace

INT_PTR BookLauncher::OpenShown(LPCWSTR file, LPCWSTR parameters, int) { return Open(file, parameters); }

HWND BookLauncher::FindViewerWindow(LPCWSTR path) { return CPDFBook::FindWindowForFile(path); }

BookLauncher* GetBookLauncher() { return installed ? installed : &shellLauncher; }

// Keeps the bare pointer without owning it, so the launcher must outlive its installation.
void SetBookLauncher(BookLauncher* launcher) { installed = launcher; }
