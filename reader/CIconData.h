// A page icon of the full-screen reader: a my-link (a web address or a file) or a blackboard
// drawing pinned to a page, kept by the page window in its icon list and in the book's
// "icondatas.dat", and shown by its window (CSkinDlgEx) while the page window has one for it.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "reader/rules/IconDataRules.h"

class CSkinDlgEx;

class CIconData {
public:
  CIconData() = default;
  // Fills the icon; created becomes the current time.
  void Set(const CString& name, int page, int type, const CString& text, CSkinDlgEx* window, float x,
           float y);
  // The resources folder's "icon\icon_link_blackboard.png" for type 3, "icon\icon_link_mylink.png"
  // otherwise.
  CString GetIconImagePath() const;

  kv::reader::IconRecord ToRecord() const;
  static CIconData FromRecord(const kv::reader::IconRecord& record);

  CString name;
  float x = 0, y = 0;
  int page = 0;
  int type = 0;  // 3: a blackboard drawing
  CString text;
  CSkinDlgEx* window = nullptr;  // not stored
  __int64 created = 0;
};
