#pragma once

#include "engine/document/PdfDocument.h"

// The document lock for the length of one model operation; nothing without a document.
class FormModelLock {
public:
  explicit FormModelLock(PdfDocument* docA) : doc(docA) {
    if (doc) doc->lock();
  }
  ~FormModelLock() {
    if (doc) doc->unlock();
  }
  FormModelLock(const FormModelLock&) = delete;
  FormModelLock& operator=(const FormModelLock&) = delete;

private:
  PdfDocument* doc;
};
