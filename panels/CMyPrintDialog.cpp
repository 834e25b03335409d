#include "panels/CMyPrintDialog.h"

#include <algorithm>

namespace {

CMyPrintDialog* MakeStandInDialog(DWORD flags, CWnd* parent) { return new CMyPrintDialog(flags, parent); }

// The (from, to) pairs of a choice, each clamped into the document.
std::vector<std::pair<int, int>> Ranges(const std::vector<int>& pairs, int from, int to, int pages) {
  std::vector<std::pair<int, int>> out;
  auto add = [&](int a, int b) {
    a = std::clamp(a, 1, std::max(1, pages));
    b = std::clamp(b, 1, std::max(1, pages));
    out.push_back({std::min(a, b), std::max(a, b)});
  };
  if (pairs.size() >= 2) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) add(pairs[i], pairs[i + 1]);
  } else {
    add(from, to);
  }
  return out;
}

}  // namespace

PrintDialogMaker gMakePrintDialog = MakeStandInDialog;

CMyPrintDialog::CMyPrintDialog(DWORD flags, CWnd* parent) : CPrintDialog(FALSE, flags, parent) {}

void CMyPrintDialog::SetBook(CPDFBook* printBook, int pageCount, int currentPage) {
  book = printBook;
  pages = pageCount;
  current = currentPage;
}

int CMyPrintDialog::GetPageCount() const {
  if (m_pd.Flags & PD_CURRENTPAGE) return pages > 0 ? 1 : 0;
  if (!(m_pd.Flags & PD_PAGENUMS)) return pages;
  int count = 0;
  for (const auto& r : Ranges(pageRanges, m_pd.nFromPage, m_pd.nToPage, pages))
    count += r.second - r.first + 1;
  return count;
}

int CMyPrintDialog::GetPageAt(int sequence) const {
  if (sequence < 1 || sequence > GetPageCount()) return 0;
  if (m_pd.Flags & PD_CURRENTPAGE) return current;
  if (!(m_pd.Flags & PD_PAGENUMS)) return sequence;
  for (const auto& r : Ranges(pageRanges, m_pd.nFromPage, m_pd.nToPage, pages)) {
    const int n = r.second - r.first + 1;
    if (sequence <= n) return r.first + sequence - 1;
    sequence -= n;
  }
  return 0;
}

void CMyPrintDialog::ApplySelectedPrinter() {}
