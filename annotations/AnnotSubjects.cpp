/*
 * Maps a type code to its subject by table position, so entries must stay in code order.
 */
#include "annotations/AnnotSubjects.h"

namespace kv::annot {

const wchar_t* DefaultSubject(int type) {
  static const wchar_t* const kSubjects[] = {
      L"",          L"Text Highlight", L"Sticky Note",     L"Straight Line", L"Line",
      L"Underline", L"Rectangle",      L"Ellipse",         L"Ink",           L"Strike-Out",
      L"Text Box",  L"Image Stamp",    L"File Attachment", L"Redact"};
  // Without this, 1010 would fall outside the table and give an empty string.
  if (type == 1010) type = 10;
  return type >= 0 && type < (int)(sizeof kSubjects / sizeof kSubjects[0]) ? kSubjects[type] : L"";
}

}  // namespace kv::annot
