// Image XObjects from image files and GDI+ bitmaps, and attached files, written as new streams
// through the update layer: finished into objects, or registered for the annotation code to
// place later. JPEG files whose data the document can carry as it is are copied unchanged.
#include "book/CPDFBook.h"

#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/engine/CMyPDF.h"
#include "book/output/ImageRules.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "platform/mfc/base/StringConversion.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Files are streamed in pieces of this size: a multiple of the JPEG stream's blocks, so that
// a copied file fills whole blocks and none is read back to be completed.
const int kCopyPiece = 0x100000;

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FileHandle;

// Copies the rest of the file into the chain; the bytes copied, or -1 when a write failed.
long long CopyFileInto(FILE* file, CEncoder* chain) {
  std::vector<char> piece(kCopyPiece);
  long long copied = 0;
  for (size_t got; (got = fread(piece.data(), 1, piece.size(), file)) > 0;) {
    if (chain->write(piece.data(), static_cast<int>(got)) < 1) return -1;
    copied += static_cast<long long>(got);
  }
  return ferror(file) ? -1 : copied;
}

// The JPEG file's frame header; the file is read from its start and left where the header
// ended.
bool ReadFrameOf(FILE* file, kv::book::JpegFrame* frame) {
  return kv::book::ReadJpegFrame(
      [file](unsigned char* buffer, size_t n) { return fread(buffer, 1, n, file); }, frame);
}

std::string LocalTimeText(const FILETIME& time) {
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &t)) return std::string();
  return kv::book::AttachmentDateText(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

int CPDFBook::CompleteStream(CEncoder* chain, int finish) {
  if (!chain) return 0;
  if (!finish) return updater->registerEncoder(chain);
  Stream* stream = updater->finishStream(chain);
  if (!stream || !writer) {
    delete stream;
    return 0;
  }
  XPDObj* object = writer->newObject();
  PdfObject value;
  value.makeStream(stream);
  object->setValue(&value);
  return object->origNum;
}

int CPDFBook::ImageXObjectFromFile(LPCWSTR path, int finish) {
  if (!IsOpen() || !updater || !path) return 0;
  const CString file(path);
  int result = 0;
  // The JPEG road never decodes the file (GDI+ would decode it whole just to be asked its
  // format): the frame header tells whether the data can go in unchanged as DeviceRGB, which
  // four- and one-component data never may, whatever a decoder turns them into. A header that
  // claims far more pixels than the file can hold is left to GDI+ to accept or reject.
  if (file.GetLength() >= 4 && file.Right(4).CompareNoCase(L".jpg") == 0) {
    FileHandle in(_wfopen(file, L"rb"));
    kv::book::JpegFrame frame;
    const long long fileSize = in && _fseeki64(in.get(), 0, SEEK_END) == 0 ? _ftelli64(in.get()) : -1;
    if (fileSize > 0 && _fseeki64(in.get(), 0, SEEK_SET) == 0 && ReadFrameOf(in.get(), &frame) &&
        kv::book::IsRgbJpegFrame(frame) && kv::book::JpegFrameFitsFile(frame, fileSize) &&
        fseek(in.get(), 0, SEEK_SET) == 0) {
      OsLockGuard guard(pdf->GetDocLock());
      CEncoder* chain = updater->addImage(frame.width, frame.height, 24, 1, nullptr, 0, 0);
      if (chain && CopyFileInto(in.get(), chain) > 0) {
        result = CompleteStream(chain, finish);
      } else if (chain) {
        updater->abortStream(chain);
      }
    }
  }
  if (result) return result;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(file));
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return 0;
  return ImageXObjectFromBitmap(bitmap.get(), finish);
}

int CPDFBook::ImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap, int finish) {
  if (!IsOpen() || !updater || !bitmap) return 0;
  const int width = static_cast<int>(bitmap->GetWidth());
  const int height = static_cast<int>(bitmap->GetHeight());
  const int bits = kv::book::StoredBitsPerPixel(static_cast<int>(bitmap->GetPixelFormat()));
  // The sizes are checked before anything is locked or allocated.
  const long long rowBytes = kv::book::StoredRowBytes(width, height, bits);
  if (rowBytes <= 0) return 0;
  const Gdiplus::PixelFormat lockFormat = bits == 1    ? PixelFormat1bppIndexed
                                          : bits == 8  ? PixelFormat8bppIndexed
                                          : bits == 32 ? PixelFormat32bppARGB
                                                       : PixelFormat24bppRGB;
  Gdiplus::Rect area(0, 0, width, height);
  Gdiplus::BitmapData locked = {};
  if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, lockFormat, &locked) != Gdiplus::Ok) return 0;
  const unsigned char* scan0 = static_cast<const unsigned char*>(locked.Scan0);
  auto rowAt = [&](int y) { return scan0 + static_cast<long long>(y) * locked.Stride; };

  OsLockGuard guard(pdf->GetDocLock());
  std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
  int maskNum = 0;
  if (bits == 32) {
    CEncoder* mask = updater->addImage(width, height, 8, 0, nullptr, 0, 0);
    bool written = mask != nullptr;
    for (int y = 0; written && y < height; ++y) {
      kv::book::BgraRowToAlpha(rowAt(y), width, row.data());
      written = mask->write(reinterpret_cast<const char*>(row.data()), width) >= 1;
    }
    if (written) {
      maskNum = CompleteStream(mask, 1);
    } else if (mask) {
      // The image goes on without a soft mask.
      updater->abortStream(mask);
    }
  }

  std::vector<unsigned char> palette;
  if (bits == 1 || bits == 8) {
    const INT size = bitmap->GetPaletteSize();
    if (size >= static_cast<INT>(sizeof(Gdiplus::ColorPalette))) {
      std::vector<unsigned char> buffer(static_cast<size_t>(size));
      Gdiplus::ColorPalette* colours = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.data());
      const long long fits =
          (size - static_cast<long long>(sizeof(Gdiplus::ColorPalette))) / sizeof(Gdiplus::ARGB) + 1;
      if (bitmap->GetPalette(colours, size) == Gdiplus::Ok && colours->Count <= fits) {
        for (UINT i = 0; i < colours->Count; ++i) {
          const Gdiplus::ARGB argb = colours->Entries[i];
          palette.push_back(static_cast<unsigned char>(argb >> 16));
          palette.push_back(static_cast<unsigned char>(argb >> 8));
          palette.push_back(static_cast<unsigned char>(argb));
        }
      }
    }
  }

  int result = 0;
  CEncoder* chain = updater->addImage(width, height, bits, 0, palette.empty() ? nullptr : palette.data(),
                                      static_cast<int>(palette.size() / 3), maskNum);
  bool written = chain != nullptr;
  for (int y = 0; written && y < height; ++y) {
    const unsigned char* source = rowAt(y);
    if (bits == 32) {
      kv::book::BgraRowToRgb(source, width, row.data());
    } else if (bits == 24) {
      kv::book::BgrRowToRgb(source, width, row.data());
    } else {
      std::copy(source, source + rowBytes, row.begin());
    }
    written = chain->write(reinterpret_cast<const char*>(row.data()), static_cast<int>(rowBytes)) >= 1;
  }
  if (written) {
    result = CompleteStream(chain, finish);
  } else if (chain) {
    updater->abortStream(chain);
  }
  // A soft mask whose image failed would be left in the document for nothing.
  if (!result && maskNum && writer) writer->removeObject(maskNum, -1);
  bitmap->UnlockBits(&locked);
  return result;
}

int CPDFBook::CreateImageXObjectFromFile(LPCWSTR path) { return ImageXObjectFromFile(path, 1); }
int CPDFBook::AddImageXObjectFromFile(LPCWSTR path) { return ImageXObjectFromFile(path, 0); }
int CPDFBook::CreateImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap) {
  return ImageXObjectFromBitmap(bitmap, 1);
}
int CPDFBook::AddImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap) { return ImageXObjectFromBitmap(bitmap, 0); }

int CPDFBook::AttachFile(LPCWSTR path) {
  if (!IsOpen() || !updater || !embeddedFileWriter.updater || !path) return 0;
  const CString file(path);
  WIN32_FILE_ATTRIBUTE_DATA status = {};
  if (!GetFileAttributesExW(file, GetFileExInfoStandard, &status) ||
      (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  const long long fileSize = static_cast<long long>(status.nFileSizeHigh) << 32 | status.nFileSizeLow;
  // An empty file, or one too large for Params Size, is not attached.
  const int size = kv::book::AttachmentSize(fileSize);
  if (size <= 0) return 0;
  const std::string created = LocalTimeText(status.ftCreationTime);
  const std::string changed = LocalTimeText(status.ftLastWriteTime);

  FileHandle in(_wfopen(file, L"rb"));
  if (!in) return 0;
  OsLockGuard guard(pdf->GetDocLock());
  CEncoder* chain = embeddedFileWriter.writeEmbeddedFile(size, created.c_str(), changed.c_str());
  if (!chain) return 0;
  // A file that changed while it was read would not match its Params Size.
  if (CopyFileInto(in.get(), chain) != fileSize) {
    updater->abortStream(chain);
    return 0;
  }
  return updater->registerEncoder(chain);
}

int CPDFBook::GetImageObjectInfo(int objNum, int* width, int* height, int* bitsPerPixel) {
  if (!IsOpen() || !updater) return 0;
  OsLockGuard guard(pdf->GetDocLock());
  return updater->getImageInfo(objNum, width, height, bitsPerPixel);
}
