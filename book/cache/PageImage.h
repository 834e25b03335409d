#pragma once

// An image the book keeps in its page-image caches: a GDI+ bitmap in the Windows build, test
// doubles natively. The cache reads only its size; whoever holds it draws it.
class PageImage {
public:
  virtual ~PageImage() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};
