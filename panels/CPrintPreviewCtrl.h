// The print dialog's preview (item 1129): the sheet at the printer's proportions, its margins
// outside the printable area, and the page image placed as it will print, with the pupil's
// drawings over it when markup is printed.
#pragma once

#include <windows.h>

#include "book/cache/CPageImageCache.h"
#include "panels/PrintDialogRules.h"
#include "platform/mfc/window/CStatic.h"

class CPDFBook;
class PageImage;

class CPrintPreviewCtrl : public CStatic {
public:
  CPrintPreviewCtrl();
  ~CPrintPreviewCtrl() override;

  // Places the page of the book as the layout says and fetches its image (from the control's
  // own cache, else rendered for print); with markup the image carries the annotations and the
  // drawing layers paint over it. An invalid layout or no book shows nothing.
  void Show(CPDFBook* book, int page, const kv::panels::PreviewLayout& layout, bool autoRotate, bool markup);
  // Paints what Show placed into dc (client coordinates).
  void PaintInto(HDC dc, const RECT& client);

  const kv::panels::PreviewLayout& Layout() const { return layout; }
  bool HasImage() const { return image != nullptr; }

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

private:
  CPDFBook* book = nullptr;
  int page = 0;
  kv::panels::PreviewLayout layout;
  bool autoRotate = false, markup = false;
  // Owned by the cache below.
  PageImage* image = nullptr;
  bool painting = false;
  CPageImageCache cache;
};
