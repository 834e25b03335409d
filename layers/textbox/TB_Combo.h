// The drop-down box: the text editor with a drop-down button and a list of display texts with
// export values. A press on the button opens the list; Up and Down step through the choices; the
// committed text is the chosen export value or the typed text (TB_ComboChoice).
#pragma once

#include "layers/textbox/TB_Edit.h"
#include "layers/textbox/TB_List.h"

class TB_Combo : public TB_Edit {
public:
  TB_Combo(const TB_FontDesc* font, uint32_t flags);
  ~TB_Combo() override;

  BOOL CreateCombo(CWnd* parent, const RECT& rect) {
    return CreateEditor(parent, rect, L"TB_ComboBox", 30002);
  }
  void SetCurSel(int index);
  std::u16string GetItemText(int index) const { return choice.GetItemText(index); }
  std::u16string GetItemValue(int index) const { return choice.GetItemValue(index); }
  int FindItem(const std::u16string& text) { return choice.FindItem(text); }
  std::u16string GetText() override;
  void PaintContent(CDC* dc) override;
  RECT GetButtonRect();
  void ShowList();
  void HideList();
  bool IsListOpen() const;

  TB_List* list = nullptr;
  TB_ComboChoice choice;
  RECT buttonRect = {};

protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg LRESULT OnListNotify(WPARAM code, LPARAM value);
  DECLARE_MESSAGE_MAP()

  void Choose(int index);
};
