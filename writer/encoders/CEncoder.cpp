/*
 * Plumbing shared by the chain: deleting a link deletes those after it, and passOn turns a short
 * write downstream into false.
 */
#include "writer/encoders/CEncoder.h"

CEncoder::~CEncoder() { delete next; }

int CEncoder::open() {
  isOpen = true;
  return 1;
}

int CEncoder::write(const char*, int len) {
  if (!isOpen) return 0;
  total += len;
  return len;
}

int CEncoder::close() {
  isOpen = false;
  return 1;
}

bool CEncoder::passOn(const char* data, int len) {
  if (len <= 0) return true;
  return next && next->write(data, len) == len;
}

int CEncoder::closeNext() { return next ? next->close() : 1; }
