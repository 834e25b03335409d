// How the book's engine document calls the engine's page render (private to book/engine): its
// abort callback as the cancel object, and the render parameters of a page or slice.
#pragma once

#include "book/engine/CMyPDF.h"
#include "engine/content/device/PageRenderParams.h"
#include "engine/core/base/RenderCancel.h"

// Polls the request's callback; get() answers no cancel object at all without a callback, so
// that the engine skips polling.
class BookAbortPoll {
public:
  BookAbortPoll(RenderAbortFn fn, RenderRequest* request)
      : fn(fn), request(request), cancel(fn ? &BookAbortPoll::poll : nullptr, this) {}
  BookAbortPoll(const BookAbortPoll&) = delete;
  BookAbortPoll& operator=(const BookAbortPoll&) = delete;
  RenderCancel* get() { return fn ? &cancel : nullptr; }
  bool aborted() const { return fn && fn(request) != 0; }

private:
  static int poll(void* self) {
    BookAbortPoll* p = static_cast<BookAbortPoll*>(self);
    return p->fn(p->request);
  }
  RenderAbortFn fn;
  RenderRequest* request;
  RenderCancel cancel;
};

// A page (or, with a slice, the part of it) at dpi, turned by rotation degrees.
inline ::PageRenderParams bookPageParams(double dpi, int rotation, const SliceRect* slice, bool printing,
                                         int annotMode, int opListMode, bool contents = true) {
  ::PageRenderParams p;
  p.hDPI = p.vDPI = dpi;
  p.rotate = rotation;
  if (slice) {
    p.sliceX = slice->left;
    p.sliceY = slice->top;
    p.sliceW = slice->right - slice->left;
    p.sliceH = slice->bottom - slice->top;
  }
  p.printing = printing;
  p.drawContents = contents;
  p.annotMode = annotMode;
  p.opListMode = opListMode;
  return p;
}
