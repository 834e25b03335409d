// How the book starts files, web addresses and the viewer program itself: one replaceable
// launcher, so that tests record what would have been started instead of starting it.
#pragma once

#include <windows.h>

class BookLauncher {
public:
  virtual ~BookLauncher() = default;
  // Opens the file (a document, a program or an address) with the shell's "open" verb and the
  // parameters (may be null); the shell's result, above 32 on success.
  virtual INT_PTR Open(LPCWSTR file, LPCWSTR parameters) = 0;
  // The same with the show command of the started window (SW_*); a launcher that keeps no
  // show command opens as Open does.
  virtual INT_PTR OpenShown(LPCWSTR file, LPCWSTR parameters, int show);
  // A window of a running viewer that shows the file, or null: by default the one the
  // open-file list names.
  virtual HWND FindViewerWindow(LPCWSTR path);
};

// The launcher in use: the shell's unless one was installed (null restores the shell's).
BookLauncher* GetBookLauncher();
void SetBookLauncher(BookLauncher* launcher);
