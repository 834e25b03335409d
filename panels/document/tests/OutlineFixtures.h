#pragma once
// Outlines for the editor's tests, written as short texts: "P[A,B~[C]],D" is a top level of P
// and D, P with children A and B, B closed (~) with child C. Files are made by Ghostscript's
// pdfmark /OUT; what a file holds is read back by mutool, by the engine and by a check of the
// outline's links.
#include <string>
#include <vector>

class PdfDocument;
class PdfOutline;
class PdfOutlineItem;

struct OutlineNode {
  std::string title;  // UTF-8
  bool closed = false;
  std::vector<OutlineNode> kids;
};

std::vector<OutlineNode> parseOutlineText(const std::string& text);
std::string outlineText(const std::vector<OutlineNode>& nodes);

// A PDF of `pages` empty pages whose outline is the text (entry i, in reading order, leads to
// page i % pages + 1), made by Ghostscript in the folder; "" when gs is missing or failed.
std::string ghostscriptOutlinePdf(const std::string& folder, const std::string& name, const std::string& text,
                                  int pages = 3);
// The outline mutool shows for the file, as text; "" when mutool is missing or failed.
std::string mutoolOutlineText(const std::string& path);
// The outline the engine reads (every child read), as text.
std::string engineOutlineText(PdfDocument* doc);
// The faults of the outline's dictionaries in the file: each child list walked by /First and
// /Next must come back by /Last and /Prev, name its parent in /Parent, and every /Count must be
// the entries its open subtree shows. "" when there is none.
std::string outlineLinkFaults(const std::string& path);
// The entry at a path of titles ("P/A"), its children read as needed; null when none.
PdfOutlineItem* findOutlineEntry(PdfOutline* outline, const std::string& path);
// UTF-16 units (one per wchar_t) of a UTF-8 text, NUL-terminated.
std::wstring utf16Units(const std::string& utf8);
