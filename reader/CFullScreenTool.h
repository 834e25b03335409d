// The full-screen reader's top bar. In the textbook reader (mode 1) it is the main menu: picture
// buttons from fixed tables whose pictures come from the content's resource folder and follow
// the width class (wide above 1215 pixels of frame client), the page layout, the lock and the
// course kind; each click is posted to the frame as WM_COMMAND. In the clip reader (modes 2 and 3)
// it shows the clip background. The frame sets docked, hasArticles and readerMode before
// CreateBar; tests put windows of their own in its place through the virtual calls.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "reader/rules/ReaderBarRules.h"
#include "reader/rules/SkinWindowRules.h"
#include "reader/CComboBoxDorvan.h"
#include "reader/CFullScreenBar.h"
#include "reader/skin/CEditButton.h"

class CImageCommandMap;
class CPDFBook;

// The skin values a bar reads from its file, kept in range.
struct ReaderBarSkin {
  int alignment = 4;
  int splitX = -1, splitY = -1;
  int cropMode = 0;
  int transparency = 100;
  COLORREF color = RGB(0, 255, 0);
  BOOL useColorKey = FALSE;
};
// [Buttons] "AnchorX", "AnchorY", "Align" and [View] "Docked", and with "Docked" 0 also
// "Transparency" and "TransparentColor"; the defaults for what the file lacks or without a file.
ReaderBarSkin ReadReaderBarSkin(LPCWSTR skinFile, int alignmentDefault, int cropModeDefault);

class CFullScreenTool : public CFullScreenBar {
public:
  enum {
    kTemplate = 23348,
    kClipTemplate = 23357,
    kPageEditId = 1112,
    kGoButtonId = 1120,
  };
  CFullScreenTool();
  CFullScreenTool(CWnd* frame, const CString& skinFile, int alignment);
  ~CFullScreenTool() override;

  BOOL docked = FALSE;
  BOOL hasArticles = FALSE;
  int readerMode = 1;
  // The alignment its skin file gives (layouts called with FALSE use it).
  int skinAlignment = 5;

  // Makes the window from its template (23348 for modes 1 and 2, 23357 for mode 3), hidden,
  // owned by the frame; other modes make none.
  virtual BOOL CreateBar(CWnd* frame);
  // The main menu for the page layout and the lock (LayoutMainMenu).
  virtual void SetLayoutButtons(int onePage, int unlocked) { LayoutMainMenu(onePage, unlocked); }
  // Takes the main window's width (background style 5).
  virtual void FitWidth() { SetBackgroundStyle(5); }
  virtual void UpdateForBook(CPDFBook*) { UpdateTitleAndWindowButtons(); }

  void BuildButtons();
  // Rebuilds only when the width class differs from the remembered one.
  void LayoutMainMenu(int onePage, int unlocked);
  // Forgets the width class so that the next layout takes a new page layout or lock.
  void ForgetWidthClass() { m_widthClass = 0; }
  void UpdateTitleAndWindowButtons();
  // The clip reader's course combos (modes 2 and 3): placed about the bar's centre, filled from
  // the application's course table; a choice is posted to the frame as message 1153 (wParam 1
  // course, 2 unit, 3 section).
  enum { kCourseCombo = 6095, kUnitCombo = 6096, kSectionCombo = 6097, kTocChosenMessage = WM_USER + 129 };
  void SelectTocEntry(LPCWSTR text);
  void LayoutTocCombos();
  void FillCourseCombo();
  void FillUnitCombo(int course, BOOL firstOnly);
  void FillSectionCombo(int unit);
  void FitComboDropWidth(HWND combo);
  CImageCommandMap* Map() const { return m_map; }
  int WidthClass() const { return m_widthClass; }
  // How often the buttons were made (resizes within a class make none).
  int BuildCount() const { return m_buildCount; }

  CString m_skinFile;
  int m_transparency = 100;
  COLORREF m_transparentColor = RGB(0, 255, 0);
  BOOL m_useColorKey = FALSE;
  CEditButton m_pageEdit;

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The buttons' offsets for a client of that size and the page edit over its button.
  void ApplyOffsets(int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPageEditSetFocus();
  afx_msg void OnGoClicked();
  afx_msg void OnCourseSelChange();
  afx_msg void OnUnitSelChange();
  afx_msg void OnSectionSelChange();
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()
  CFont m_comboFonts[3];

public:
  // The course table's combos, owner-drawn.
  CComboBoxDorvan m_combos[3];

protected:
  CImageCommandMap* m_map = nullptr;
  int m_widthClass = 0;
  int m_buildCount = 0;
};
