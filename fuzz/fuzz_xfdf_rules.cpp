// XFDF records of arbitrary text: the bytes become attribute values read through the value
// rules, and an element tree (names from a small alphabet, attributes, text, nesting) read as
// an "xfdf" root with its annotation records and field tree, which is then written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "writer/exchange/XfdfDocument.h"
#include "writer/exchange/XfdfRules.h"
#include "writer/exchange/tests/XfdfTestTree.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

namespace {

// grow picks a name with a remainder of 18, the number of entries here; change both together.
const wchar_t* const kNames[] = {L"annots", L"fields",   L"field",  L"value", L"highlight", L"text",
                                 L"line",   L"square",   L"circle", L"ink",   L"inklist",   L"gesture",
                                 L"popup",  L"freetext", L"f",      L"ids",   L"contents",  L"strikeout"};
// Picked with a remainder of 16 in grow, which must match the number of entries.
const wchar_t* const kAttributes[] = {L"page",  L"color",  L"interior-color", L"flags",   L"rect", L"opacity",
                                      L"width", L"dashes", L"style",          L"start",   L"end",  L"coords",
                                      L"name",  L"open",   L"href",           L"original"};

// Hands out the input byte by byte. Past the end byte() returns 0 and leaves pos alone, so callers
// may read without checking first.
struct Reader {
  const uint8_t* data;
  size_t size, pos = 0;
  bool more() const { return pos < size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  // The first byte gives the length modulo 48, so 50 asks for 2 characters; the end of the input
  // cuts the text short. Each byte becomes one character, at most 0xFF.
  std::wstring text() {
    const size_t n = byte() % 48;
    std::wstring out;
    for (size_t i = 0; i < n && more(); ++i) out += static_cast<wchar_t>(byte());
    return out;
  }
};

// Builds the children of one element from operation bytes, recursing for nested ones. Remainders 3
// and 4 both add a child, which favours nesting over the other operations.
void grow(Reader& in, TreeNode& node, int depth) {
  while (in.more()) {
    const uint8_t op = in.byte();
    switch (op % 5) {
      // At depth 0 this ends the whole tree, and the rest of the input stays unread.
      case 0:
        return;  // close this element
      case 1:
        node.set(kAttributes[in.byte() % 16], in.text());
        break;
      case 2:
        // Bit 3 of the same byte sets the flag: 7 and 12 both leave remainder 2, but only 12 has
        // the bit.
        node.addText(in.text(), op & 8);
        break;
      default:
        // The limit bounds the recursion here and the nesting handed to the reader. Beyond it the
        // operation byte is consumed without a name byte, and the loop goes on.
        if (depth < 200) grow(in, *node.add(kNames[in.byte() % 18]), depth + 1);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::wstring all(data, data + size);
  double number, tuple[4];
  // The results are gathered in sum and tested at the end, so the calls have a visible use and
  // cannot be dropped as dead code.
  long long sum = parseFlagWords(all) + readColor(all) + parseStyleWord(all);
  sum += parseNumber(all, number) + parseNumberTuple(all, tuple, 4);
  sum += static_cast<long long>(parseNumberList(all).size() + parseDashes(&all).size() +
                                parseGesture(all).size());
  sum += static_cast<long long>(formatNumber(number).size() + formatColor(static_cast<int32_t>(sum)).size());

  // Starts again at the first byte: the same input serves as attribute text above and as a tree
  // script here.
  Reader in{data, size};
  auto root = std::make_shared<TreeNode>();
  // The root's name is fixed rather than drawn from the input, so readRoot gets the element name
  // it is meant for.
  root->name = L"xfdf";
  grow(in, *root, 0);
  XfdfDocument doc;
  sum += doc.readRoot(TreeElement(root));
  auto out = std::make_shared<TreeNode>();
  out->name = L"xfdf";
  TreeElement outElement(out);
  doc.createRoot(outElement, true, true);
  sum += static_cast<long long>(serialize(*out).size());
  return sum == -12345 ? 1 : 0;
}
