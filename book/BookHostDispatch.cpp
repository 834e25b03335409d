#include "book/BookHostDispatch.h"

LRESULT BookHostDispatch::Dispatch(WPARAM code, LPARAM value) {
  // Filled in with the host dispatch.
  (void)code;
  (void)value;
  return 0;
}
