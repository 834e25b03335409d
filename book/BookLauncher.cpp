#include "book/BookLauncher.h"

#include <shellapi.h>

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

BookLauncher* GetBookLauncher() { return installed ? installed : &shellLauncher; }

void SetBookLauncher(BookLauncher* launcher) { installed = launcher; }
