// The floating quick bar of the textbook reader: a round plus button over the page that unfolds
// into a column of picture buttons (contents, the user's lists, classroom tools, the teacher
// portal, lesson documents and the package's companion programs) and folds back. Its window's
// shape is cut from its background picture (pure green is see-through), the whole bar drags the
// window, and a press that does not move it toggles it. The columns and sizes by course kind are
// reader/rules/ReaderNavRules.
#pragma once

#include <windows.h>

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/window/CDialog.h"

class CFullScreenWnd;
class CVulBitButton;

const UINT kQuickBarTemplate = 490;
const UINT kQuickFirstCommand = 41001;
const UINT kQuickLastCommand = 41020;

// What the bar asks of the rest of the program: the user's link list (41009, template 346) and
// board list (41010, template 351) over the page window, told the bar; tests replace it.
class QuickBarParts {
public:
  virtual ~QuickBarParts() = default;
  // A list window made and created for the page window; null when there is none.
  virtual CWnd* MakeList(UINT command, CFullScreenWnd* page, CWnd* bar);
};
QuickBarParts* GetQuickBarParts();
// Null restores the bar's own parts.
void SetQuickBarParts(QuickBarParts* parts);

// The package's content the bar starts (names in the textbook package).
extern const wchar_t kQuickPortalAddress[];
extern const wchar_t kQuickExtensionFolder[];

class CFloatingDlg : public CDialog {
public:
  explicit CFloatingDlg(CWnd* parent = nullptr);
  ~CFloatingDlg() override;

  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void CreateButtons();
  // keepHorizontal: a group opened or closed (the bar stays where it is across).
  void Layout(BOOL keepHorizontal);
  void Toggle();
  void OnQuickCommand(UINT id);
  // The window region of the picture from that row down: its runs of other colours than pure
  // green; null when the picture can't be read or is all green.
  static HRGN RegionFromBitmap(HBITMAP bitmap, int firstRow);

  // --- state, in the order the bar keeps it; public for the page window, the frame and the tests
  CVulBitButton* m_buttons[20] = {};
  CWnd* m_pLinkList = nullptr;
  CWnd* m_pBoardList = nullptr;
  int m_collapsed = 1;
  int m_downward = 1;
  BYTE m_captionPress = 0;
  LONGLONG m_frequency = 0, m_pressStart = 0, m_pressEnd = 0;
  CFullScreenWnd* m_pageWnd = nullptr;
  int m_groupA = 0, m_groupB = 0;
  int m_courseKind = 0;
  CBitmap m_background;
  // Where the window was at the caption press: the system's move loop ends a press that did not
  // move the bar as a click where no non-client leave follows it.
  RECT m_pressRect = {};
  // Counted for the tests: toggles and the first image row of the last layout.
  int toggles = 0;
  int firstImageRow = 0;

protected:
  CVulBitButton* Button(UINT id);
  void PaintBackground(HBITMAP image, int firstRow);
  void OpenList(UINT id, CWnd*& list);

  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMoving(UINT side, LPRECT rect);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
