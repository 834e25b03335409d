#pragma once

// A growable block of bytes that the writers and the page devices fill piece by piece (encoded
// streams, decoded images). Callers read data and length directly.
class XBuffer {
public:
  // Starts with initialSize bytes of room and grows in whole steps of growStep bytes (a step
  // below 1 counts as 1).
  XBuffer(unsigned initialSize, int growStep);
  ~XBuffer();
  XBuffer(const XBuffer&) = delete;
  XBuffer& operator=(const XBuffer&) = delete;

  // Appends count bytes. False, with nothing appended, when the buffer would pass the int
  // range or count is negative.
  bool putData(const void* bytes, int count);

  unsigned char* data;  // null while nothing has been reserved
  int length;
  int capacity;
  int step;
};
