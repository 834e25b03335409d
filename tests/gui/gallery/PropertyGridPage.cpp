/*
 * Builds a test page in which a status label mirrors the state of a modeless property-grid dialog.
 * The dialog's constructor fills two item stores before any window exists, and OnInitDialog then
 * attaches the grid control and hands it plain pointers to them. The frame polls State() from a
 * timer: it gives grid measurements while the dialog is open and the saved result string once the
 * dialog has been destroyed. OnOK and OnCancel must therefore set that string before they destroy
 * the window.
 */
#include "PropertyGridPage.h"

#include "PropertyGridPageIds.h"

#include <memory>

#include "platform/mfc/window/CDialog.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellColor.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

namespace gallery::propertygrid {
namespace {

// Hands back the cell that the new value made for kind. Callers static_cast it to the class they
// named, so kind and cast have to agree: nothing checks them at run time.
CSolGridCell* AddValue(CSolPropertyItem* category, LPCWSTR name, CRuntimeClass* kind, LPCWSTR description) {
  auto* value = new CSolPropertyValue(name);
  value->SetDescription(description);
  category->InsertItem(value, -1);
  return value->SetValueCellByRuntimeClass(kind);
}

CSolPropertyItem* AddCategory(CSolPropertyItem* parent, LPCWSTR name, LPCWSTR description) {
  auto* category = new CSolPropertyCategory(name);
  category->SetDescription(description);
  parent->InsertItem(category, -1);
  return category;
}

// The cast does not check the cell's class, so the test below catches a null cell and not one of
// another kind. Both states get an empty label, which leaves no text beside the box.
void MakeCheckBox(CSolGridCell* cell, bool value) {
  auto* check = static_cast<CSolGridCellBool*>(cell);
  if (!check) return;
  check->ModifyStyle(0x10000 | 0x300, CSolGridCell::kDropDownButton);
  check->SetLabel(TRUE, L"");
  check->SetLabel(FALSE, L"");
  check->SetValue(value);
}

void MakeChoice(CSolGridCell* cell, std::initializer_list<LPCWSTR> items, int selected) {
  auto* combo = static_cast<CSolGridCellComboBox*>(cell);
  if (!combo) return;
  for (LPCWSTR item : items) combo->AddItem(item);
  // The index refers to the items added above, so the selection has to follow the loop.
  combo->SetCurSel(selected, TRUE);
  combo->ModifyStyle(CSolGridCell::kDropDownButton, 0);
}

class CPropertyDialog : public CDialog {
public:
  CPropertyDialog() {
    m_document.reset(new CSolPropertyStore(L"Document"));
    CSolPropertyItem* general =
        AddCategory(m_document.get(), L"General", L"What the document is and how it may be used.");
    AddValue(general, L"Title", RUNTIME_CLASS(CSolGridCellString),
             L"The title a reader sees in the window's caption.")
        ->SetText(L"Reading book", 0);
    auto* pages = static_cast<CSolGridCellVariant*>(
        AddValue(general, L"Pages", RUNTIME_CLASS(CSolGridCellVariant), L"How many pages the book has."));
    // The value comes first and its type second: Pages starts as the 32-bit integer 120.
    if (pages) pages->SetVariantType(120, VT_I4);
    MakeCheckBox(
        AddValue(general, L"Printable", RUNTIME_CLASS(CSolGridCellBool), L"Whether pages may be printed."),
        true);
    CSolPropertyItem* view = AddCategory(m_document.get(), L"View", L"How pages are shown.");
    MakeChoice(AddValue(view, L"Fit", RUNTIME_CLASS(CSolGridCellComboBox), L"What a page is fitted to."),
               {L"Page", L"Width", L"Actual size"}, 0);
    if (auto* paper = static_cast<CSolGridCellColor*>(AddValue(
            view, L"Paper", RUNTIME_CLASS(CSolGridCellColor), L"The colour behind the page's content."))) {
      paper->SetColor(RGB(255, 255, 240));
      paper->ModifyStyle(CSolGridCell::kDropDownButton, 0);
    }

    m_page.reset(new CSolPropertyStore(L"Page"));
    CSolPropertyItem* page = AddCategory(m_page.get(), L"Page", L"The page shown.");
    AddValue(page, L"Label", RUNTIME_CLASS(CSolGridCellString), L"The page's label.")->SetText(L"iv", 0);
    if (auto* rotation = static_cast<CSolGridCellVariant*>(
            AddValue(page, L"Rotation", RUNTIME_CLASS(CSolGridCellVariant), L"Degrees clockwise.")))
      rotation->SetVariantType(0, VT_I4);
    if (auto* ink = static_cast<CSolGridCellColor*>(
            AddValue(page, L"Ink", RUNTIME_CLASS(CSolGridCellColor), L"The colour of notes on the page."))) {
      ink->SetColor(RGB(0, 0, 128));
      ink->ModifyStyle(CSolGridCell::kDropDownButton, 0);
    }
    MakeCheckBox(AddValue(page, L"Hidden", RUNTIME_CLASS(CSolGridCellBool), L"Whether the page is skipped."),
                 false);
  }
  // The control's window goes with the dialog's; the stores after it.
  ~CPropertyDialog() override {
    // This runs before any member is destroyed. Members go in reverse order of declaration, so
    // both stores are freed before m_ctrl, and the grid's window, which was given plain pointers
    // to them, has to be gone by then.
    if (m_hWnd) DestroyWindow();
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Attaches m_ctrl to the control the dialog template has already created. If that fails the
    // dialog stays open without a grid, and State() returns the still empty m_strResult.
    if (!m_ctrl.SubclassDlgItem(IDC_GALLERY_PROPERTY_GRID, this)) return TRUE;
    if (auto* combo = static_cast<CSolPropertyGridComboBoxBar*>(
            m_ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridComboBoxBar)))) {
      combo->InsertStore(m_document.get());
      combo->InsertStore(m_page.get());
    }
    m_ctrl.RecalcLayout();
    return TRUE;
  }

  // Reads one value of the document store as text: 1 or 0 for a check box, RRGGBB for a colour, a
  // decimal number for a variant, otherwise the cell's own text. An unknown category or name, or a
  // value without a cell, gives an empty string.
  CString Find(LPCWSTR category, LPCWSTR name) {
    int at = -1;
    CSolPropertyItem* c = m_document->ItemGetByName(category, at);
    // Put back to -1 so that the second lookup starts as the first one did.
    at = -1;
    CSolPropertyItem* v = c ? c->ItemGetByName(name, at) : nullptr;
    CSolGridCell* cell = v ? v->GetValueCell() : nullptr;
    CString text;
    if (!cell) return text;
    if (cell->IsKindOf(RUNTIME_CLASS(CSolGridCellBool)))
      text = (cell->GetStyle() & CSolGridCell::kChecked) ? L"1" : L"0";
    else if (cell->IsKindOf(RUNTIME_CLASS(CSolGridCellColor))) {
      const COLORREF c2 = static_cast<CSolGridCellColor*>(cell)->GetColor();
      // Red is written first, although a COLORREF keeps it in the lowest byte: RGB(255, 255, 240)
      // becomes FFFFF0.
      text.Format(L"%02X%02X%02X", GetRValue(c2), GetGValue(c2), GetBValue(c2));
    } else if (cell->IsKindOf(RUNTIME_CLASS(CSolGridCellVariant))) {
      VARIANT v2;
      ::VariantInit(&v2);
      // Converts into a separate VARIANT, so the cell keeps its own value and type. If the
      // conversion fails, text stays empty.
      if (SUCCEEDED(::VariantChangeType(
              &v2, const_cast<VARIANT*>(&static_cast<CSolGridCellVariant*>(cell)->GetValue()), 0, VT_I4)))
        text.Format(L"%ld", long(v2.lVal));
      ::VariantClear(&v2);
    } else {
      cell->GetText(text);
    }
    return text;
  }

  // Reads the cells while the dialog is still up, then destroys it. The base handler is not called
  // because CDialog::OnOK ends in EndDialog, which only hides a modeless dialog. The result begins
  // like "result Title=Reading book;Pages=120" if those two were not edited.
  void OnOK() override {
    m_strResult = L"result Title=" + Find(L"General", L"Title") + L";Pages=" + Find(L"General", L"Pages") +
                  L";Printable=" + Find(L"General", L"Printable") + L";Fit=" + Find(L"View", L"Fit") +
                  L";Paper=" + Find(L"View", L"Paper");
    DestroyWindow();
  }
  void OnCancel() override {
    m_strResult = L"result cancelled";
    DestroyWindow();
  }

  // What the status line shows while the dialog is open.
  CString State() {
    CString line;
    // With the window gone this returns what OnOK or OnCancel stored; the string is empty until
    // one of them has run.
    if (!m_hWnd || !m_ctrl.m_hWnd) return m_strResult;
    CSolPropertyGridWnd* view = m_ctrl.GetActiveView();
    if (!view) return line;
    int before = 0, after = 0;
    const int rowHeight = view->GetRowExtent(0, before, after);
    const int nameWidth = view->GetColumnExtent(0, before, after);
    // Both rectangles start at zero, so a missing tip bar or tool bar is reported as zeros.
    CRect tip(0, 0, 0, 0), button(0, 0, 0, 0);
    if (const HWND hTip = ::GetDlgItem(m_ctrl.m_hWnd, CSolPropertyGridCtrl::kTipBarId))
      ::GetWindowRect(hTip, &tip);
    if (auto* tools = static_cast<CSolPropertyGridToolBar*>(
            m_ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar))))
      tools->GetButtonRect(1, &button);
    line.Format(L"view %d rows %d focus %d rowh %d name %d data %d tip %d button %d %d %d %d",
                view->GetDlgCtrlID(), view->GetRowCount(), int(view->GetFocusCell().y), rowHeight, nameWidth,
                view->GetViewDataRect().Width(), tip.Height(), int(button.left), int(button.top),
                int(button.right), int(button.bottom));
    return line;
  }

  CSolPropertyGridCtrl m_ctrl;
  std::unique_ptr<CSolPropertyStore> m_document, m_page;
  CString m_strResult;
};

class CPropertyFrame : public CFrameWnd {
public:
  CStatic m_status;
  CPropertyDialog m_dialog;

  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    m_status.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 620, 60), this, IDC_GALLERY_PROPERTY_STATUS);
    m_status.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Create makes a modeless dialog and returns at once, so the frame goes on handling its own
    // messages beside it.
    if (!m_dialog.Create(IDD_GALLERY_PROPERTIES, this)) return -1;
    CRect frame;
    GetWindowRect(&frame);
    // The offsets are added to the frame's screen position: a frame at 100,100 puts the dialog at
    // 140,190.
    m_dialog.SetWindowPos(nullptr, frame.left + 40, frame.top + 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog.ShowWindow(SW_SHOW);
    // The dialog does not notify the frame of changes, so its state is polled every 100 ms.
    SetTimer(1, 100, nullptr);
    return 0;
  }
  afx_msg void OnTimer(UINT_PTR) {
    const CString line = m_dialog.State();
    CString old;
    m_status.GetWindowText(old);
    // Setting the text only when it differs spares the label a repaint on every tick.
    if (old != line) m_status.SetWindowText(line);
  }
  afx_msg void OnDestroy() {
    KillTimer(1);
    CFrameWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPropertyFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::propertygrid

// The frame is made without WS_VISIBLE, so the caller has to show it. It is allocated with new
// because a CFrameWnd deletes itself once its window is destroyed. Null means that the window
// could not be created.
CFrameWnd* CreatePropertyGridPage(const wchar_t* title) {
  auto* frame = new gallery::propertygrid::CPropertyFrame;
  if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, 660, 620))) return nullptr;
  return frame;
}
