// The sticker and frame-animation players of one view. None play yet: the manager keeps its
// view and book and answers every call without drawing.
#pragma once

class CDC;
class CPDFBook;
class CWnd;

class CStickerAnimationManager {
public:
  CStickerAnimationManager(CWnd* view, CPDFBook* book) : view(view), book(book) {}
  void Attach(CWnd* newView, CPDFBook* newBook) {
    view = newView;
    book = newBook;
  }
  void Clear() {}
  void PreparePage(int) {}
  void Draw(CDC*) {}

private:
  CWnd* view;
  CPDFBook* book;
};
