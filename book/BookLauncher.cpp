#include "book/BookLauncher.h"

#include <shellapi.h>

#include "book/CPDFBook.h"

namespace {

class ShellLauncher : public BookLauncher {
public:
  INT_PTR Open(LPCWSTR file, LPCWSTR parameters) override {
    return (INT_PTR)ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL);
  }
};

ShellLauncher shellLauncher;
BookLauncher* installed = nullptr;

}  // namespace

HWND BookLauncher::FindViewerWindow(LPCWSTR path) { return CPDFBook::FindWindowForFile(path); }

BookLauncher* GetBookLauncher() { return installed ? installed : &shellLauncher; }

void SetBookLauncher(BookLauncher* launcher) { installed = launcher; }
