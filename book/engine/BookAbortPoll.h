// The book's abort callback as the engine's cancel object (private to book/engine).
#pragma once

#include "book/engine/CMyPDF.h"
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
