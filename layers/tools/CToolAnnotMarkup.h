// The text-markup tools (highlight, underline, strike-out): a drag over the text of one page
// selects it with the text-range tracker, held to the page the drag began on, and the selection
// becomes the annotation. A drag that selects nothing (or more than one page's part) makes none.
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

class CTavroAnnotation;
class CTextSelection;

class CToolAnnotMarkup : public CToolAnnotCreator {
public:
  // Readies the book's text service, so that the first drag does not wait for it.
  CToolAnnotMarkup(CPDFBook* book, CWnd* host, int toolId, UINT cursorId);

  BOOL OnLButtonDown(UINT flags, POINT point) override;

protected:
  // The annotation of the kind from the selection and the range (in text order); null when it
  // cannot be made.
  virtual CTavroAnnotation* CreateMarkup(CTextSelection* selection, int startWord, int startChar, int endWord,
                                         int endChar) = 0;
};

class CToolAnnotHighlight : public CToolAnnotMarkup {
public:
  CToolAnnotHighlight(CPDFBook* book, CWnd* host);

protected:
  CTavroAnnotation* CreateMarkup(CTextSelection* selection, int startWord, int startChar, int endWord,
                                 int endChar) override;
};

class CToolAnnotUnderline : public CToolAnnotMarkup {
public:
  CToolAnnotUnderline(CPDFBook* book, CWnd* host);

protected:
  CTavroAnnotation* CreateMarkup(CTextSelection* selection, int startWord, int startChar, int endWord,
                                 int endChar) override;
};

class CToolAnnotStrikeOut : public CToolAnnotMarkup {
public:
  CToolAnnotStrikeOut(CPDFBook* book, CWnd* host);

protected:
  CTavroAnnotation* CreateMarkup(CTextSelection* selection, int startWord, int startChar, int endWord,
                                 int endChar) override;
};
