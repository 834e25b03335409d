// The book's classroom-test manager (book/BookManagers.h): the test objects of the open
// document's specially named fields, scanned after the book sets up its writer and again after
// the page set changes, cleared when the document closes; the groups a "tavrotest:" submit action
// scores into their score fields and a test field's reset action empties. Each change of a mark or
// an answer becomes a change record of its widget's page area, so the page is drawn again.
// Windows build.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "book/BookManagers.h"
#include "forms/FormModelTestSource.h"
#include "forms/TestChecker.h"

class BookFormFieldModel;
class CPDFAnnotEditor;
class CPDFBook;

class BookTestManager : public CTestManager {
public:
  // A mark drawn at a size: its pixels, premultiplied ARGB, top row first.
  struct MarkPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
  };

  // The book may be null (no player setting: questions check on click).
  BookTestManager(CPDFBook* book, BookAnnotEditor* editor, CFormFieldModel* model);
  ~BookTestManager() override;

  void ScanFields() override;
  void Clear() override;
  int ScoreGroup(LPCWSTR group) override;
  int ClearGroup(LPCWSTR group) override;
  // The marks of the page's test widgets: a question's ring or cross, an answer's expected text
  // in red italics or its check mark (vector marks; the line and spot objects draw nothing yet).
  void DrawTestMarks(Gdiplus::GpBitmap* image, int page, int regionLeft, int regionTop, int regionRight,
                     int regionBottom, double dpi) override;

  // The mark pictures (a right question's and a wrong one's), taken over; null for none, when the
  // vector marks are drawn instead. The manager loads the program's pictures 359 and 360.
  void SetMarkPictures(Gdiplus::GpBitmap* right, Gdiplus::GpBitmap* wrong);

  TestChecker& Checker() { return checker; }
  // Held on the main thread around every change of the objects and their marks, which the
  // rendering threads read.
  std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock<std::recursive_mutex>(marksLock); }
  // The widget's page area recorded as changed; 0 without a model or an editor.
  int InvalidateWidget(const TestObject* object);

private:
  CPDFBook* book;
  CPDFAnnotEditor* editor;
  BookFormFieldModel* model;
  FormModelTestSource source;
  TestChecker checker;
  std::recursive_mutex marksLock;
  // GDI+ draws one picture on one thread at a time.
  std::mutex picturesLock;
  Gdiplus::GpBitmap* rightPicture = nullptr;
  Gdiplus::GpBitmap* wrongPicture = nullptr;
  // Marks drawn once at a size and copied into every page image that shows them at that size,
  // under the pictures' lock: a mark's kind, size and text to its bitmap.
  std::map<std::wstring, MarkPixels> markCache;
  const MarkPixels* CachedMark(int kind, int width, int height, const std::wstring& text);
  void FreeMarkCache() { markCache.clear(); }
};
