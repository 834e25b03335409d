#include "writer/exchange/XfdfFieldList.h"

#include <algorithm>

namespace kv::xfdf {

namespace {

// Adds the record under node: a name with a "." past its first character goes one level down
// at the first such ".", else it is a leaf. Of records addressing the same leaf the first wins.
void insert(XfdfField& node, std::wstring_view name, const std::wstring& value) {
  // Iterative, and no deeper than a form nests: a name of thousands of dots is refused rather
  // than built into a tree as deep.
  if (name.size() > 1 && std::count(name.begin() + 1, name.end(), L'.') >= XfdfFieldList::maxDepth) return;
  XfdfField* at = &node;
  for (;;) {
    const size_t dot = name.size() > 1 ? name.find(L'.', 1) : std::wstring_view::npos;
    const std::wstring_view head = dot == std::wstring_view::npos ? name : name.substr(0, dot);
    XfdfField* found = nullptr;
    for (auto& c : at->children)
      if (c->name == head) {
        found = c.get();
        break;
      }
    if (dot == std::wstring_view::npos) {
      if (!found) at->children.push_back(std::make_unique<XfdfField>(std::wstring(head), value));
      return;
    }
    if (!found) {
      at->children.push_back(std::make_unique<XfdfField>(std::wstring(head), L""));
      found = at->children.back().get();
    }
    at = found;
    name = name.substr(dot + 1);
  }
}

void writeNode(const XfdfField& node, XfdfElement& parent, int depth) {
  auto element = parent.appendChild(L"field");
  if (!element) return;
  element->setAttribute(L"name", node.name);
  if (!node.children.empty()) {
    for (const auto& c : node.children) writeNode(*c, *element, depth + 1);
  } else if (auto value = element->appendChild(L"value")) {
    value->setText(node.value);
  }
}

}  // namespace

XfdfFieldList::XfdfFieldList(const XfdfElement& fieldsElement) {
  std::vector<std::unique_ptr<XfdfElement>> nodes;
  for (size_t i = 0, n = fieldsElement.childCount(); i < n; ++i) nodes.push_back(fieldsElement.child(i));
  read(L"", nodes, 0);
}

std::unique_ptr<XfdfFieldList> XfdfFieldList::collect(XfdfFormModel& formModel) {
  auto list = std::make_unique<XfdfFieldList>();
  const int count = formModel.GetFieldCount();
  for (int i = 0; i < count; ++i)
    list->fields.push_back(
        std::make_unique<XfdfField>(formModel.GetFieldName(i), formModel.GetFieldValue(i)));
  return list;
}

int XfdfFieldList::read(const std::wstring& prefix, const std::vector<std::unique_ptr<XfdfElement>>& nodes,
                        int depth) {
  if (depth >= maxDepth) return 0;
  int added = 0;
  for (const auto& element : nodes) {
    if (!element) continue;
    std::wstring fullName = prefix;
    const std::wstring partial = element->attributeText(L"name");
    if (!partial.empty()) {
      if (!fullName.empty()) fullName += L'.';
      fullName += partial;
    }
    // When "field" children exist they are the next level, and a "value" beside them is
    // ignored.
    std::vector<std::unique_ptr<XfdfElement>> fieldChildren;
    for (size_t k = 0, m = element->childCount(); k < m; ++k) {
      auto c = element->child(k);
      if (c && c->name() == L"field") fieldChildren.push_back(std::move(c));
    }
    if (!fieldChildren.empty()) {
      added += read(fullName, fieldChildren, depth + 1);
    } else {
      auto value = element->firstChild(L"value");
      fields.push_back(std::make_unique<XfdfField>(fullName, value ? value->text() : std::wstring()));
      ++added;
    }
  }
  return added;
}

void XfdfFieldList::write(XfdfElement& fieldsElement) const {
  XfdfField root;
  for (const auto& f : fields) insert(root, f->name, f->value);
  for (const auto& c : root.children) writeNode(*c, fieldsElement, 0);
}

}  // namespace kv::xfdf
