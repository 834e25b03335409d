#pragma once
#include <vector>

class PdfDocument;
class PdfLink;
class PdfObject;

// A page's links: the link-like annotations of its Annots array (Link, Screen, Movie, Sound,
// RichMedia, FileAttachment and push buttons outside a form-field tree) that carry a usable
// action, in array order.
class PdfLinkList {
public:
  PdfLinkList(PdfDocument* doc, PdfObject* annots, int page);
  ~PdfLinkList();
  PdfLinkList(const PdfLinkList&) = delete;
  PdfLinkList& operator=(const PdfLinkList&) = delete;

  int getCount() const { return (int)links.size(); }
  PdfLink* getLink(int i) const { return links[i]; }
  // Takes the link over; it answers after the page's own links.
  void appendLink(PdfLink* link) { links.push_back(link); }

private:
  std::vector<PdfLink*> links;  // owned
};
