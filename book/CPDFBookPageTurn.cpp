// The page-turn animation of the book's page modes.
#include "book/CPDFBook.h"
#include "book/layout/BookNavigation.h"

int CPDFBook::TurnPageByCommand(bool forward) {
  // The turn goes through at once: the previous or next spread.
  int first = viewMode == 2 ? spreadFirstPage : currentPage;
  int step = viewMode == 2 ? 2 : 1;
  return GoToPage(forward ? first + step : first - 1, 1);
}
