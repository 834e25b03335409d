/*
 * Builds a one-page PDF in memory: catalog, page tree, page and content stream are objects 1 to 4,
 * and the caller's extra objects follow from 5. Object 4 is written even when the page entries do
 * not refer to it.
 */
#include "writer/update/tests/UpdateTestSupport.h"

#include "tests/support/PdfFixture.h"

std::string pageWithContent(const std::string& content, const std::vector<std::string>& extra,
                            const std::string& pageEntries, const std::string& catalogEntries) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + pageEntries + " >>");
  f.stream(4, "", content);
  for (size_t i = 0; i < extra.size(); ++i) f.object(5 + (int)i, extra[i]);
  return f.finishClassic("/Root 1 0 R");
}
