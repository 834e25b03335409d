/*
 * Holds one page icon's data and carries it between the running reader and a plain IconRecord. Set
 * stamps the creation time, while ToRecord and FromRecord copy the same seven fields each way, so
 * a new stored field has to be added to both.
 */
#include "reader/CIconData.h"

#include <ctime>

#include "shell/AppFolders.h"

void CIconData::Set(const CString& name_, int page_, int type_, const CString& text_, CSkinDlgEx* window_,
                    float x_, float y_) {
  name = name_;
  page = page_;
  type = type_;
  text = text_;
  window = window_;
  x = x_;
  y = y_;
  created = static_cast<__int64>(std::time(nullptr));
}

CString CIconData::GetIconImagePath() const {
  return GetResourcesFolder() +
         (type == 3 ? L"icon\\icon_link_blackboard.png" : L"icon\\icon_link_mylink.png");
}

kv::reader::IconRecord CIconData::ToRecord() const {
  kv::reader::IconRecord r;
  r.name.assign(static_cast<LPCWSTR>(name), size_t(name.GetLength()));
  r.x = x;
  r.y = y;
  r.page = page;
  r.type = type;
  r.text.assign(static_cast<LPCWSTR>(text), size_t(text.GetLength()));
  r.created = created;
  return r;
}

CIconData CIconData::FromRecord(const kv::reader::IconRecord& record) {
  // window stays null in an icon made from a record; whoever shows the icon has to set it.
  CIconData icon;
  icon.name = CString(record.name.c_str(), int(record.name.size()));
  icon.x = record.x;
  icon.y = record.y;
  icon.page = record.page;
  icon.type = record.type;
  icon.text = CString(record.text.c_str(), int(record.text.size()));
  icon.created = record.created;
  return icon;
}
