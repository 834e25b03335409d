/*
 * Carries the header texts, annotation records and field records between this object's members and
 * the children of an XFDF root element. Writing hands each section's element to the records or the
 * field list to fill, and reading rebuilds those lists from the sections found.
 */
#include "writer/exchange/XfdfDocument.h"

namespace kv::xfdf {

const wchar_t XfdfDocument::kNamespace[] = L"http://ns.adobe.com/xfdf/";

XfdfDocument::~XfdfDocument() = default;

void XfdfDocument::createRoot(XfdfElement& root, bool withAnnots, bool withFields) const {
  root.setAttribute(L"xmlns", kNamespace);
  root.setAttribute(L"xml:space", L"preserve");
  if (auto f = root.appendChild(L"f")) f->setAttribute(L"href", href);
  if (auto ids = root.appendChild(L"ids")) {
    ids->setAttribute(L"original", firstId);
    ids->setAttribute(L"modified", secondId);
  }
  if (withAnnots) {
    // The section element is made even when there are no records, so an asked-for but empty list
    // still shows in the file.
    if (auto list = root.appendChild(L"annots"))
      if (annots)
        for (const auto& a : *annots) a->writeElement(*list);
  }
  if (withFields) {
    if (auto list = root.appendChild(L"fields"))
      if (fields && !fields->fields.empty()) fields->write(*list);
  }
}

int XfdfDocument::readRoot(const XfdfElement& root) {
  if (root.name() != L"xfdf") return 0;
  if (auto f = root.firstChild(L"f")) href = f->attributeText(L"href");
  if (auto ids = root.firstChild(L"ids")) {
    firstId = ids->attributeText(L"original");
    secondId = ids->attributeText(L"modified");
  }
  int count = 0;
  if (auto list = root.firstChild(L"annots")) {
    // Built only when the section exists: without "annots" the member keeps what it held, which is
    // null in a new document.
    annots = std::make_unique<XfdfAnnotList>();
    for (size_t i = 0, n = list->childCount(); i < n; ++i) {
      auto element = list->child(i);
      if (!element) continue;
      auto record = std::make_unique<XfdfAnnot>();
      record->readElement(*element);
      // A record that is not valid after readElement is dropped here and not counted.
      if (!record->valid) continue;
      annots->push_back(std::move(record));
      ++count;
    }
  }
  if (auto list = root.firstChild(L"fields")) {
    fields = std::make_unique<XfdfFieldList>(*list);
    count += static_cast<int>(fields->fields.size());
  }
  return count;
}

}  // namespace kv::xfdf
