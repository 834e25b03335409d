// The tree grid's model driven by a script of inserts, removals, expands and collapses read
// from the input: after every step the counts, the shown rows and the storage rows must agree
// with a naive recount of the whole tree, and nothing may recurse with the tree's depth.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "toolkit/grid/rules/TreeGridModel.h"

using namespace kv::toolkit;

namespace {

struct Node {
  TreeLinks<Node> m_tree;
};

struct Storage {
  std::vector<Node*> rows;
  ~Storage() {
    for (Node* n : rows) delete n;
  }
  unsigned long ReservedRows() { return 1; }
  bool InsertRows(unsigned long at, unsigned long n) {
    if (at > rows.size()) return false;
    rows.insert(rows.begin() + at, n, nullptr);
    return true;
  }
  Node* MakeNode(unsigned long row) { return row < rows.size() ? (rows[row] = new Node) : nullptr; }
  void DeleteRows(unsigned long at, unsigned long n) {
    if (at >= rows.size()) return;
    const unsigned long end = at + n < rows.size() ? at + n : (unsigned long)rows.size();
    for (unsigned long i = at; i < end; ++i) delete rows[i];
    rows.erase(rows.begin() + at, rows.begin() + end);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Storage storage;
  storage.rows.push_back(new Node);
  Node* root = storage.rows[0];
  std::vector<Node*> shown;
  TreeRunScript(storage, shown, root, data, size, 4000, 600, [&] {
    if (!TreeCheckModel(root, shown).empty()) abort();
    if (storage.rows.size() != 1 + size_t(root->m_tree.total)) abort();
    for (size_t row = 1; row < storage.rows.size(); ++row)
      if (!storage.rows[row] || size_t(tree::RowIndex(storage.rows[row], false)) != row - 1) abort();
    return true;
  });
  return 0;
}
