// An XML element tree in memory behind the XFDF element interface, with a serialiser, for the
// tests and the fuzz target of the records and the field tree.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "writer/exchange/XfdfElement.h"

namespace kv::xfdf::testing {

// Children are shared pointers so that a TreeElement handed out keeps its node alive even after
// setText has dropped it from the parent.
struct TreeNode {
  // Empty name: a text node (or a comment when isComment).
  std::wstring name;
  // Read only while name is empty; the text of an element lives in nameless child nodes.
  std::wstring text;
  bool isComment = false;
  // A vector keeps the order of insertion, so the serialised text is the same on each run and can
  // be compared.
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  std::vector<std::shared_ptr<TreeNode>> children;

  // The tree keeps ownership. The pointer survives later additions, since a growing vector moves
  // the shared pointers and not the nodes.
  TreeNode* add(const std::wstring& childName) {
    children.push_back(std::make_shared<TreeNode>());
    children.back()->name = childName;
    return children.back().get();
  }
  void addText(const std::wstring& value, bool comment = false) {
    children.push_back(std::make_shared<TreeNode>());
    children.back()->text = value;
    children.back()->isComment = comment;
  }
  // Overwrites an existing attribute in its place, so names set through here stay unique; returns
  // the node for chaining.
  TreeNode* set(const std::wstring& attrName, const std::wstring& value) {
    for (auto& a : attributes)
      if (a.first == attrName) {
        a.second = value;
        return this;
      }
    attributes.emplace_back(attrName, value);
    return this;
  }
};

class TreeElement : public XfdfElement {
public:
  explicit TreeElement(std::shared_ptr<TreeNode> nodeA) : node(std::move(nodeA)) {}

  // Drops a namespace prefix: "x:annots" is reported as "annots", while serialize still writes the
  // full name.
  std::wstring name() const override {
    const size_t colon = node->name.find(L':');
    return colon == std::wstring::npos ? node->name : node->name.substr(colon + 1);
  }
  // A missing attribute also clears value, so a caller reusing one string does not see the
  // previous result.
  bool attribute(const wchar_t* attrName, std::wstring& value) const override {
    for (const auto& a : node->attributes)
      if (a.first == attrName) {
        value = a.second;
        return true;
      }
    value.clear();
    return false;
  }
  void setAttribute(const wchar_t* attrName, const std::wstring& value) override {
    node->set(attrName, value);
  }
  std::wstring text() const override { return textOf(*node); }
  // Replaces child elements too. An empty value still leaves a text node, so the element is
  // written as a start and end tag instead of "/>".
  void setText(const std::wstring& value) override {
    node->children.clear();
    node->addText(value);
  }
  size_t childCount() const override { return elements().size(); }
  // The index counts elements alone, skipping text and comments. The wrapper shares the node, so
  // changes made through it reach the tree.
  std::unique_ptr<XfdfElement> child(size_t index) const override {
    auto list = elements();
    return index < list.size() ? std::make_unique<TreeElement>(list[index]) : nullptr;
  }
  std::unique_ptr<XfdfElement> appendChild(const wchar_t* childName) override {
    node->add(childName);
    return std::make_unique<TreeElement>(node->children.back());
  }

  std::shared_ptr<TreeNode> node;

private:
  std::vector<std::shared_ptr<TreeNode>> elements() const {
    std::vector<std::shared_ptr<TreeNode>> out;
    for (const auto& c : node->children)
      if (!c->name.empty()) out.push_back(c);
    return out;
  }
  // Joins text in document order at any depth, without comments: "a", a comment and an element
  // holding "b" give "ab".
  static std::wstring textOf(const TreeNode& n) {
    if (n.name.empty()) return n.isComment ? std::wstring() : n.text;
    std::wstring out;
    for (const auto& c : n.children) out += textOf(*c);
    return out;
  }
};

inline std::string utf8(const std::wstring& text) {
  std::unique_ptr<ByteString> bytes(wideToUtf8(text.c_str()));
  return bytes ? std::string(bytes->data, static_cast<size_t>(bytes->length)) : std::string();
}

// Working on UTF-8 bytes is enough, because the four ASCII characters never occur inside a
// multibyte sequence.
inline std::string escaped(const std::wstring& text) {
  std::string out;
  for (char c : utf8(text)) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// UTF-8 XML of the node and its descendants.
inline std::string serialize(const TreeNode& n) {
  if (n.name.empty()) return n.isComment ? "<!--" + utf8(n.text) + "-->" : escaped(n.text);
  std::string out = "<" + utf8(n.name);
  for (const auto& a : n.attributes) out += " " + utf8(a.first) + "=\"" + escaped(a.second) + "\"";
  if (n.children.empty()) return out + "/>";
  out += ">";
  for (const auto& c : n.children) out += serialize(*c);
  return out + "</" + utf8(n.name) + ">";
}

}  // namespace kv::xfdf::testing
