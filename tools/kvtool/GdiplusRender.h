#pragma once
// kvtool render --device gdiplus: the pages drawn through the GDI+ device (windows build).
#include <string>
#include <vector>

class PdfDocument;

// Renders the pages in the order given at dpi, printing the time of each; with outDir each page goes
// to outDir/page-N.png. Answers the process exit code (2 where the build has no GDI+ device).
int renderPagesGdiplus(PdfDocument* doc, double dpi, int annotMode, const std::vector<int>& pages,
                       const std::string& outDir);
