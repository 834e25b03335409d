/*
 * Carries a book's notifications to its host window as one message with differing codes. The
 * Notify calls go through Send and return only after the host has handled them, while the Post
 * calls queue the message and return at once. The scroll getters query the host synchronously
 * unless a position is cached.
 */
#include "book/CPDFBookView.h"

CPDFBookView::~CPDFBookView() { host = nullptr; }

POINT CPDFBookView::GetOrigin() { return POINT{0, 0}; }

void CPDFBookView::Invalidate() {
  if (host) InvalidateRect(host, nullptr, FALSE);
}

void CPDFBookView::NotifyGoToPage(int page) { Send(kBookShowPage, page); }

void CPDFBookView::NotifyPageChanged(int page) { Send(kBookPageChanged, page); }

void CPDFBookView::NotifySelectionChanged(LPARAM value) { Send(kBookSelectionChanged, value); }

void CPDFBookView::PostThumbnailReady(LPARAM value) { Post(kBookThumbnailReady, value); }

void CPDFBookView::PostOutlineClicked(LPARAM value) { Post(kBookOutlineClicked, value); }

void CPDFBookView::PostUserTagsChanged(LPARAM value) { Post(kBookUserTagsChanged, value); }

void CPDFBookView::PostNotify12(LPARAM value) {
  // Stored before the post, so GetLastToolCommand answers the new command before the host handles
  // the message.
  lastToolCommand = static_cast<int>(value);
  Post(kBookToolChanged, value);
}

int CPDFBookView::GetLastToolCommand() { return lastToolCommand; }

LRESULT CPDFBookView::Send(WPARAM code, LPARAM value) {
  if (!host) return 0;
  return SendMessageW(host, kBookNotifyMessage, code, value);
}

// The host handles the message after this returns, so a pointer passed as value must outlive the
// call.
BOOL CPDFBookView::Post(WPARAM code, LPARAM value) {
  if (!host) return FALSE;
  return PostMessageW(host, kBookNotifyMessage, code, value);
}

int CPDFBookView::GetScrollX() {
  if (cachedScrollX != -1) return cachedScrollX;
  return static_cast<int>(Send(kBookQueryScrollX, 0));
}

int CPDFBookView::GetScrollY() {
  if (cachedScrollY != -1) return cachedScrollY;
  return static_cast<int>(Send(kBookQueryScrollY, 0));
}
