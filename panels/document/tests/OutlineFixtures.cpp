/*
 * Turns a short outline text into a PDF by way of Ghostscript, and turns outlines back into the
 * same notation, so that tests compare plain strings. Going out, the text becomes a tree of
 * OutlineNode, then pdfmarks, then a file; coming back, mutool's listing is rebuilt into such a
 * tree, while the engine's items are printed directly. The link check takes neither route: it
 * opens the file as a new document and compares the raw dictionary entries with each other. Titles
 * are UTF-8 here and UTF-16 units where they meet the engine or a pdfmark.
 */
#include "panels/document/tests/OutlineFixtures.h"

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// Recursive descent over the text. The nested calls of list() share the one position i, and s is a
// reference, so the text must outlive the parser.
struct Parser {
  const std::string& s;
  size_t i = 0;

  // Reads entries up to a ']' or the end of the text and leaves the ']' to the caller. The
  // notation has no escapes, so a title cannot hold ',', '[', ']' or '~'.
  std::vector<OutlineNode> list() {
    std::vector<OutlineNode> out;
    while (i < s.size() && s[i] != ']') {
      OutlineNode node;
      while (i < s.size() && s[i] != ',' && s[i] != '[' && s[i] != ']' && s[i] != '~') node.title += s[i++];
      if (i < s.size() && s[i] == '~') {
        node.closed = true;
        ++i;
      }
      if (i < s.size() && s[i] == '[') {
        ++i;
        node.kids = list();
        // With the ']' missing this steps past the end, which is harmless because each read of s
        // tests i < s.size() first.
        ++i;  // ']'
      }
      out.push_back(std::move(node));
      if (i < s.size() && s[i] == ',') ++i;
    }
    return out;
  }
};

void appendUtf8(std::string* out, unsigned c) {
  if (c < 0x80) {
    *out += (char)c;
  } else if (c < 0x800) {
    *out += (char)(0xC0 | (c >> 6));
    *out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += (char)(0xE0 | (c >> 12));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  } else {
    *out += (char)(0xF0 | (c >> 18));
    *out += (char)(0x80 | ((c >> 12) & 0x3F));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  }
}

// The array from pdfTextToNewWide is owned and freed here. A surrogate pair is joined before
// encoding: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 1F600. Looking at p[1] stays within
// the text, since at the last unit it is the closing NUL.
std::string titleUtf8(const PdfOutlineItem* item) {
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(item->getTitle()));
  std::string out;
  for (const wchar_t* p = wide.get(); *p; ++p) {
    unsigned c = (unsigned)*p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)p[1] - 0xDC00);
      ++p;
    }
    appendUtf8(&out, c);
  }
  return out;
}

// The pdfmark title: a literal string for plain ASCII, else UTF-16BE with its mark in hex.
std::string pdfmarkTitle(const std::string& utf8) {
  // Parentheses and the backslash have a meaning inside a PostScript literal string, so a title
  // with one of them takes the hex form too. "가" becomes <FEFFAC00>.
  bool plain = true;
  for (char ch : utf8)
    plain = plain && (unsigned char)ch >= 0x20 && (unsigned char)ch < 0x7F && ch != '(' && ch != ')' &&
            ch != '\\';
  if (plain) return "(" + utf8 + ")";
  std::string hex = "<FEFF";
  char buf[8];
  for (wchar_t unit : utf16Units(utf8)) {
    snprintf(buf, sizeof buf, "%04X", (unsigned)unit);
    hex += buf;
  }
  return hex + ">";
}

// Writes a parent's mark directly before those of its children, because pdfmark's /Count claims
// that many of the following entries as direct children. The counter behind order runs on through
// the recursion, which gives the pages in reading order.
void writeMarks(const std::vector<OutlineNode>& nodes, int pages, int* order, std::string* out) {
  for (const OutlineNode& node : nodes) {
    std::string mark = "[";
    // The sign carries the state: "P~[A,B]" writes /Count -2 for P, then A and B without a /Count.
    if (!node.kids.empty())
      mark += "/Count " + std::to_string(node.closed ? -(int)node.kids.size() : (int)node.kids.size()) + " ";
    mark += "/Page " + std::to_string(*order % pages + 1) + " /Title " + pdfmarkTitle(node.title) +
            " /OUT pdfmark\n";
    ++*order;
    *out += mark;
    writeMarks(node.kids, pages, order, out);
  }
}

}  // namespace

std::vector<OutlineNode> parseOutlineText(const std::string& text) {
  Parser p{text};
  return p.list();
}

std::string outlineText(const std::vector<OutlineNode>& nodes) {
  std::string out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i) out += ",";
    out += nodes[i].title;
    if (nodes[i].closed) out += "~";
    if (!nodes[i].kids.empty()) out += "[" + outlineText(nodes[i].kids) + "]";
  }
  return out;
}

// Expects well-formed UTF-8; the lead byte alone decides the length. "한" is ED 95 9C: 0xD, then
// 0x355, then D55C. A sequence cut off at the end of the text reads no further than the text, and
// the loop ends.
std::wstring utf16Units(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = (unsigned char)utf8[i];
    unsigned c;
    int n;
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if (b < 0xE0) {
      c = b & 0x1F;
      n = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F;
      n = 3;
    } else {
      c = b & 0x07;
      n = 4;
    }
    for (int k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | ((unsigned char)utf8[i + k] & 0x3F);
    i += n;
    // Beyond the 16-bit range a surrogate pair is written even where wchar_t is wider, so each
    // unit fits the four hex digits of pdfmarkTitle: 1F600 gives D83D DE00.
    if (c >= 0x10000) {
      out += (wchar_t)(0xD800 + ((c - 0x10000) >> 10));
      out += (wchar_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += (wchar_t)c;
    }
  }
  return out;
}

std::string ghostscriptOutlinePdf(const std::string& folder, const std::string& name, const std::string& text,
                                  int pages) {
  if (!haveTool("gs")) return "";
  std::string marks;
  int order = 0;
  // Entries go to page order % pages + 1, so pages must be at least 1. The marks name their page
  // themselves and can all stand before the first showpage.
  writeMarks(parseOutlineText(text), pages, &order, &marks);
  marks += "1 1 " + std::to_string(pages) + " { pop showpage } for\n";
  std::string ps = folder + "/" + name + ".ps", pdf = folder + "/" + name + ".pdf";
  writeWholeFile(ps, marks);
  if (!runCommand("gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o " + shellQuote(pdf) + " " +
                  shellQuote(ps) + " </dev/null >/dev/null 2>&1"))
    return "";
  return pdf;
}

std::string mutoolOutlineText(const std::string& path) {
  if (!haveTool("mutool")) return "";
  std::string shown;
  if (!runCommand("mutool show " + shellQuote(path) + " outline 2>/dev/null", &shown)) return "";
  // Each line: the state ('-' open, '+' closed, '|' no children), one tab per level, the
  // quoted title, a tab and the link.
  std::vector<OutlineNode> root;
  // levels[d] is the list that an entry at depth d joins; the last element is the child list of
  // the entry just read.
  std::vector<std::vector<OutlineNode>*> levels{&root};
  size_t pos = 0;
  while (pos < shown.size()) {
    size_t end = shown.find('\n', pos);
    if (end == std::string::npos) end = shown.size();
    std::string line = shown.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 3) continue;
    size_t tabs = 0;
    while (1 + tabs < line.size() && line[1 + tabs] == '\t') ++tabs;
    size_t open = line.find('"', 1 + tabs), close = line.rfind('"');
    // A line that does not fit is returned behind a "?", so the caller's comparison fails and
    // shows the line.
    if (tabs == 0 || open == std::string::npos || close <= open) return "?" + line;
    size_t depth = tabs - 1;
    // After an entry at depth d there are d + 2 levels, so the next one may go at most one level
    // deeper.
    if (depth >= levels.size()) return "?" + line;
    // Must come before the push_back below: growing a list can move its nodes, and the deeper
    // pointers lead into those nodes' kids.
    levels.resize(depth + 1);
    OutlineNode node;
    node.title = line.substr(open + 1, close - open - 1);
    node.closed = line[0] == '+';
    levels[depth]->push_back(node);
    levels.push_back(&levels[depth]->back().kids);
  }
  return outlineText(root);
}

std::string engineOutlineText(PdfDocument* doc) {
  PdfOutline* outline = doc->getOutline();
  if (!outline || !outline->getItems()) return "";
  // Without recursion: the text of each entry is written when it is reached, its closing
  // bracket when its children are done.
  std::string out;
  struct Frame {
    std::vector<PdfOutlineItem*>* list;
    size_t next;
  };
  std::vector<Frame> stack{{outline->getItems(), 0}};
  while (!stack.empty()) {
    // f points into the stack and is dead once push_back has grown it, so next is advanced before
    // the children are pushed.
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      // The top level has no brackets, so nothing is written when the last frame goes.
      if (!stack.empty()) out += "]";
      continue;
    }
    PdfOutlineItem* item = (*f.list)[f.next];
    if (f.next) out += ",";
    ++f.next;
    out += titleUtf8(item);
    // Comes before getKids() so that the children have been read. It must not change isOpen(): the
    // tests expect "P~[A,Q,B]" from here, with the closed mark kept.
    item->open();
    if (item->hasKids() && !item->isOpen()) out += "~";
    if (item->getKids() && !item->getKids()->empty()) {
      out += "[";
      stack.push_back({item->getKids(), 0});
    }
  }
  return out;
}

// Works through a list of dictionaries still to check, starting at the outline dictionary, and
// gathers faults instead of stopping at the first. A file without an outline has none. The links
// are read with lookupRaw because the object numbers themselves are compared.
std::string outlineLinkFaults(const std::string& path) {
  createRefCountLock();
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) return "does not open";
  CrossRefTable* table = doc.getXRef();
  std::string faults;
  auto fault = [&](int num, const std::string& what) { faults += std::to_string(num) + ": " + what + "; "; };
  auto fetch = [&](int num, int gen, PdfObject* out) {
    table->fetch(num, gen, out);
    return out->isDict();
  };
  PdfObject root, raw;
  table->fetch(table->rootNum, table->rootGen, &root);
  if (root.isDict()) root.getDict()->lookupRaw("Outlines", &raw);
  root.release();
  if (!raw.isRef()) return raw.isNone() || raw.isNull() ? "" : "Outlines is no reference";
  std::vector<std::pair<int, int>> todo{{raw.getRefNum(), raw.getRefGen()}};
  const int outlinesNum = raw.getRefNum();
  raw.release();
  std::set<int> seen;
  while (!todo.empty()) {
    auto [num, gen] = todo.back();
    todo.pop_back();
    // Entries are queued by each list that holds them, so one that hangs in two lists, or below
    // itself, is reported here and not walked again.
    if (!seen.insert(num).second) {
      fault(num, "reached twice");
      continue;
    }
    PdfObject dict;
    if (!fetch(num, gen, &dict)) {
      fault(num, "no dictionary");
      dict.release();
      continue;
    }
    PdfObject first, last, count;
    dict.getDict()->lookupRaw("First", &first);
    dict.getDict()->lookupRaw("Last", &last);
    dict.getDict()->lookup("Count", &count);
    int visible = 0, kids = 0;
    if (first.isRef()) {
      int prevNum = -1, curNum = first.getRefNum(), curGen = first.getRefGen(), lastNum = -1;
      std::set<int> chain;
      // chain ends the walk when /Next returns to an entry of this same list.
      while (curNum > 0 && chain.insert(curNum).second) {
        PdfObject kid;
        if (!fetch(curNum, curGen, &kid)) {
          fault(curNum, "child is no dictionary");
          kid.release();
          break;
        }
        ++kids;
        PdfObject parent, prev, next, kidCount, kidFirst;
        kid.getDict()->lookupRaw("Parent", &parent);
        kid.getDict()->lookupRaw("Prev", &prev);
        kid.getDict()->lookupRaw("Next", &next);
        kid.getDict()->lookup("Count", &kidCount);
        kid.getDict()->lookupRaw("First", &kidFirst);
        if (!parent.isRef() || parent.getRefNum() != num)
          fault(curNum, "Parent is not " + std::to_string(num));
        // The first child, with prevNum still -1, must have no /Prev or a null one.
        if (prevNum < 0 ? !prev.isNone() && !prev.isNull() : !prev.isRef() || prev.getRefNum() != prevNum)
          fault(curNum, "Prev is not " + std::to_string(prevNum));
        // A child shows itself plus its own /Count if that is positive; a closed child's negative
        // one adds nothing. In "R[S~[Y]],Z" S has -1, R has 1 and the outline dictionary 2 + 1 =
        // 3. The child's /Count is taken as it stands, since the child gets its own check later.
        visible +=
            1 + (kidFirst.isRef() && kidCount.isInt() && kidCount.getInt() > 0 ? kidCount.getInt() : 0);
        todo.push_back({curNum, curGen});
        prevNum = curNum;
        lastNum = curNum;
        if (next.isRef()) {
          curNum = next.getRefNum();
          curGen = next.getRefGen();
        } else {
          curNum = 0;
        }
        parent.release();
        prev.release();
        next.release();
        kidCount.release();
        kidFirst.release();
        kid.release();
      }
      if (!last.isRef() || last.getRefNum() != lastNum) fault(num, "Last is not " + std::to_string(lastNum));
    } else if (last.isRef()) {
      fault(num, "Last without First");
    }
    if (kids == 0) {
      // A /Count of 0 on an entry without children passes, as does a missing one.
      if (count.isInt() && count.getInt() != 0) fault(num, "Count without children");
    } else if (!count.isInt() && num != outlinesNum) {
      fault(num, "no Count");
    } else if (count.isInt()) {
      int magnitude = count.getInt() < 0 ? -count.getInt() : count.getInt();
      // A closed entry holds the negative of what it would show when opened, so just the size is
      // compared; the outline dictionary's count must match with its sign.
      if (num == outlinesNum ? count.getInt() != visible : magnitude != visible)
        fault(num, "Count " + std::to_string(count.getInt()) + " for " + std::to_string(visible) + " shown");
    }
    first.release();
    last.release();
    count.release();
    dict.release();
  }
  return faults;
}

// Goes down one title per round: "P/A" finds P, opens it, then looks for A among its children.
// Among siblings with the same title the last one wins, and a title containing '/' cannot be
// reached.
PdfOutlineItem* findOutlineEntry(PdfOutline* outline, const std::string& path) {
  std::vector<PdfOutlineItem*>* list = outline ? outline->getItems() : nullptr;
  PdfOutlineItem* found = nullptr;
  size_t pos = 0;
  while (list && pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string title = path.substr(pos, end - pos);
    found = nullptr;
    for (PdfOutlineItem* item : *list)
      if (titleUtf8(item) == title) found = item;
    if (!found || end == path.size()) return found;
    found->open();
    list = found->getKids();
    pos = end + 1;
  }
  return nullptr;
}
