// The annotation tests' real book: a fixture document written to a temporary folder and opened
// by a book over a host window, in the single page mode at 100 % on page 1, with the viewer's
// preferences at 96 dpi for the test and given back after it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/TestTempDir.h"

class AnnotBookTest : public ::testing::Test {
protected:
  // Writes pdf as name and opens it in a book over a host of width x height (call it under
  // ASSERT_NO_FATAL_FAILURE).
  void OpenBook(const char* name, const std::string& pdf, int width, int height) {
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    restorePreferences = true;
    g_viewerPreferences.DeviceResolution = 96;
    host = MakeBookTestHost(width, height, false);
    ASSERT_NE(host, nullptr);
    path = dir.write(name, pdf);
    book = CPDFBook::Create();
    const std::string folderPath = dir.path();
    std::wstring wide(path.begin(), path.end()), folder(folderPath.begin(), folderPath.end());
    ASSERT_EQ(book->pdf->Open(wide.c_str(), nullptr, folder.c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).view->host = host;
    Internals(book).viewMode = 1;
    book->SetZoom(100);
    book->GoToPage(1, false);
  }
  void TearDown() override {
    if (book) {
      book->WaitRenderIdle();
      Internals(book).view->host = nullptr;
      delete book;
      book = nullptr;
    }
    if (host) DestroyWindow(host);
    host = nullptr;
    if (restorePreferences) g_viewerPreferences = saved;
  }

  TestTempDir dir;
  std::string path;
  kv::settings::ViewerPreferenceRecord saved;
  bool restorePreferences = false;
  HWND host = nullptr;
  CPDFBook* book = nullptr;
};
