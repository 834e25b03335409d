/*
 * Turns the media of a movie, rendition or sound link into play parameters and a path for the
 * player. PrepareLinkMedia drives the work: a fill for the link's kind sets the parameters, then
 * ExtractMediaClip settles the kind, extension and path. MediaPlayParams is shared by all these
 * steps and their order matters, since extraction reads the policy and kind that the fills leave.
 * Embedded clips are written to a temporary file, archives are unpacked into a folder, and other
 * clips are looked up by name.
 */
#include "media/MediaClipKinds.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaClipData.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/Rendition.h"
#include "media/MediaPlayRecord.h"
#include "platform/os/File.h"
#include "platform/os/FileName.h"
#include "platform/os/RandomBytes.h"
#include "platform/os/TempFile.h"
#include "services/zip/ZipArchive.h"

namespace kv::media {

namespace {

std::string Text(const ByteString* s) { return s ? std::string(s->data, (size_t)s->length) : std::string(); }

// A PDF text string as the engine's UTF-8 file-name text (each UTF-16 unit on its own).
std::string PdfTextToUtf8(const ByteString* s) {
  if (!s || s->length <= 0) return std::string();
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(s));
  const int units = (int)wcslen(wide.get());
  // A UTF-16 unit encoded on its own takes at most three UTF-8 bytes; the one more leaves room for
  // a terminator.
  std::string out((size_t)units * 3 + 1, '\0');
  const int n = encodeUtf8FileName(wide.get(), units, &out[0], (int)out.size());
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

// The text occurs in s, and its first occurrence lies after the first character.
bool ContainsAfterFirst(const std::string& s, const char* text) {
  const size_t at = s.find(text);
  return at != std::string::npos && at > 0;
}

// The text after the last "." when that "." is not the first character.
bool TailAfterDot(const std::string& s, std::string* tail) {
  const size_t dot = s.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  *tail = s.substr(dot + 1);
  return true;
}

// One kind with the extension its temporary file gets. A null second MIME type means there is just
// one; a null contains means that the kind is known by its MIME type alone.
struct KindRow {
  int kind;
  const char* extension;
  const char* mimes[2];
  const char* contains;  // in the MIME type or the file name, after their first character
};

// The order counts, because GetMediaTypeInfo takes the first row that matches by MIME type or by
// text. A file named "a.pdf.mp4" of type "video/mp4" becomes a PDF, as that row comes first.
const KindRow kRows[] = {
    {kClipPdf, "pdf", {"application/pdf", nullptr}, ".pdf"},
    {kClipZipAnimation, "zip", {"application/vnd.tavro.zip-animation", nullptr}, nullptr},
    {kClipZipSlideshow, "zip", {"application/vnd.tavro.zip-slideshow", nullptr}, nullptr},
    {kClipZipHtml, "zip", {"application/vnd.tavro.zip-html", nullptr}, nullptr},
    {kClipMp3, "mp3", {"audio/x-mp3", "audio/mpeg"}, ".mp3"},
    {kClipMp4, "mp4", {"audio/mp4", "video/mp4"}, ".mp4"},
    {kClipMpeg, "mpg", {"video/mpeg", nullptr}, ".mpg"},
    {kClipMov, "mov", {"video/quicktime", nullptr}, ".mov"},
    {kClipAvi, "avi", {"video/avi", nullptr}, ".avi"},
    {kClipAiff, "aiff", {"audio/aiff", nullptr}, nullptr},
    {kClipAu, "au", {"audio/basic", nullptr}, nullptr},
    {kClipMidi, "mid", {"audio/midi", nullptr}, nullptr},
    {kClipSmil, "smil", {"application/smil", nullptr}, nullptr},
    {kClipFlash, "swf", {"application/x-shockwave-flash", nullptr}, ".swf"},
    {kClipWav, "wav", {"audio/wav", nullptr}, nullptr},
    {kClipMovie, "avi", {"video/movie", nullptr}, nullptr},
    {kClipLink, "url", {"http/link", nullptr}, nullptr},
    {kClipWmv, "wmv", {"video/x-ms-wmv", nullptr}, nullptr},
    {kClipGif, "gif", {"image/gif", nullptr}, nullptr},
    {kClipPng, "png", {"image/png", nullptr}, nullptr},
    {kClipImage, "jpg", {"image/jpeg", nullptr}, nullptr},
};

bool Exists(const std::string& path) { return MediaPathExists(path); }

bool RenameTo(const std::string& from, const std::string& to) {
#ifdef _WIN32
  wchar_t a[maxFileNameChars + 1], b[maxFileNameChars + 1];
  bool fa = false, fb = false;
  decodeUtf8FileName(from.c_str(), a, maxFileNameChars, &fa);
  decodeUtf8FileName(to.c_str(), b, maxFileNameChars, &fb);
  // Both names must have been decoded in full; a path cut to the buffer could name another file.
  return fa && fb && MoveFileW(a, b);
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// A new empty file in the folder named by the system's temporary-file naming (hexadecimal
// digits and ".tmp"): its path, or empty when none can be made.
std::string CreateUniqueTempFile(const std::string& folder) {
#ifdef _WIN32
  wchar_t wideFolder[maxFileNameChars + 1];
  bool complete = false;
  decodeUtf8FileName(folder.c_str(), wideFolder, maxFileNameChars, &complete);
  wchar_t name[MAX_PATH + 1] = {0};
  // With 0 as its number the system picks a free name and also creates the file, which reserves
  // it; any other number would only build the name.
  if (!complete || !GetTempFileNameW(wideFolder, L"", 0, name)) return std::string();
  char utf8[MAX_PATH * 3 + 1];
  const int n = encodeUtf8FileName(name, (int)wcslen(name), utf8, sizeof utf8);
  return n > 0 ? std::string(utf8, (size_t)n) : std::string();
#else
  unsigned char seed[2] = {0, 0};
  systemRandomBytes(seed, sizeof seed);
  // The search starts at a random number and wraps after FFFF, so names made one after another
  // seldom meet the same taken ones.
  const unsigned start = (unsigned)seed[0] << 8 | seed[1];
  for (unsigned i = 0; i < 0x10000; ++i) {
    char hex[8];
    // Zero is replaced by 1, so no file is called "0.tmp"; from FFFF the next name is "1.tmp".
    std::snprintf(hex, sizeof hex, "%X", (start + i) & 0xFFFF ? (start + i) & 0xFFFF : 1);
    const std::string path = folder + kPathSeparator + hex + ".tmp";
    int error = 0;
    if (FILE* f = osCreateTempFile(path.c_str(), &error)) {
      std::fclose(f);
      return path;
    }
    // Only a taken name is worth another try. Any other error, such as a missing folder, would
    // repeat for all 65,536 names.
    if (!osIsNameTakenError(error)) break;
  }
  return std::string();
#endif
}

// The folder part of a path, without its last separator; empty when it has none.
std::string FolderOf(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string FullPath(const std::string& path) {
#ifdef _WIN32
  wchar_t in[maxFileNameChars + 1], out[MAX_PATH + 1];
  bool complete = false;
  decodeUtf8FileName(path.c_str(), in, maxFileNameChars, &complete);
  if (!complete) return path;
  const DWORD n = GetFullPathNameW(in, MAX_PATH + 1, out, nullptr);
  // When the buffer is too small the call answers the size it needs instead of a length, so a
  // large n means that out holds no path. The path then stays as it was given.
  if (n == 0 || n > MAX_PATH) return path;
  char utf8[MAX_PATH * 3 + 1];
  const int m = encodeUtf8FileName(out, (int)n, utf8, sizeof utf8);
  return m > 0 ? std::string(utf8, (size_t)m) : path;
#else
  // Here the path is only made absolute by joining; "." and ".." parts stay in it.
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
#endif
}

// Copies the embedded stream into the file in blocks; a fresh reader of the decoded data.
void WriteEmbeddedStream(MultimediaFile* file, FILE* out) {
  Stream* source = file->getStream()->getStream();
  if (!source) return;
  // Reading from a clone leaves the position of the document's own stream untouched.
  std::unique_ptr<Stream> copy(source->clone());
  if (!copy) return;
  copy->reset();
  char block[kExtractBlock];
  for (int n; (n = copy->readBlock(block, kExtractBlock)) > 0;) {
    if (std::fwrite(block, 1, (size_t)n, out) != (size_t)n) break;
  }
  copy->close();
}

}  // namespace

bool MediaPathExists(const std::string& path) {
  if (path.empty()) return false;
  long long size = 0;
  int64_t modified = 0;
  return osFileStatus(path.c_str(), &size, &modified);
}

// The zip kinds split up: a zipped HTML clip has its own family, while zipped slideshows and
// animations play with the still images and PDF. A kind without a case, kClipOther among them,
// counts as audio or video.
PlayerFamily FamilyOfKind(int kind) {
  switch (kind) {
    case kClipFlash:
      return PlayerFamily::kFlash;
    case kClipZipHtml:
      return PlayerFamily::kHtml;
    case kClipGif:
    case kClipZipSlideshow:
    case kClipZipAnimation:
    case kClipImage:
    case kClipPdf:
    case kClipPng:
      return PlayerFamily::kAnimation;
    default:
      return PlayerFamily::kAudioVideo;
  }
}

// Sets the kind and extension from the MIME type and from params->fileName as it stands at the
// call. The table is tried first, then the broad image, audio and video groups, and last an
// extension cut from the texts themselves.
void GetMediaTypeInfo(MediaPlayParams* params, const std::string& mime) {
  const std::string& name = params->fileName;
  for (const KindRow& row : kRows) {
    bool match = false;
    for (const char* m : row.mimes) match = match || (m && mime == m);
    if (!match && row.contains)
      match = ContainsAfterFirst(mime, row.contains) || ContainsAfterFirst(name, row.contains);
    if (match) {
      params->mediaType = row.kind;
      params->fileExtension = row.extension;
      return;
    }
  }
  if (mime.compare(0, 6, "image/") == 0) {
    params->mediaType = kClipImage;
    params->fileExtension = "image";
    return;
  }
  if (ContainsAfterFirst(mime, "audio")) {
    params->mediaType = kClipMp3;
    params->fileExtension = "mp3";
    return;
  }
  if (ContainsAfterFirst(mime, "video")) {
    params->mediaType = kClipMp4;
    params->fileExtension = "mp4";
    return;
  }
  params->mediaType = kClipOther;
  std::string extension = params->fileExtension;
  // The name is tried only when the MIME type has no usable dot. For "application/ogg" and
  // "clip.ogg" the name gives "ogg"; for "application/vnd.abc" the type gives "abc". If neither
  // has one, the extension already in params stays.
  if (!TailAfterDot(mime, &extension)) TailAfterDot(name, &extension);
  // The extension becomes part of a file name: characters that a name cannot hold, and control
  // characters, are dropped.
  std::string clean;
  for (char c : extension) {
    // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so
    // drop. The first test also catches a zero byte, which strchr would find as the list's
    // terminator.
    if ((unsigned char)c < 0x20 || c == 0x7F || std::strchr("\\/:*?<>|\"", c)) continue;
    clean += c;
  }
  params->fileExtension = clean.empty() ? "mp4" : clean;
}

// Any other policy, the empty one included, makes ExtractMediaClip stop before it touches the
// parameters.
bool IsTempFileAllowed(const MediaPlayParams* params) {
  const std::string& p = params->tempFilePolicy;
  return p == "TEMPEXTRACT" || p == "TEMPACCESS" || p == "TEMPALWAYS";
}

void FillPlayParamsFromRendition(LinkRendition* action, MediaPlayParams* params) {
  // Set before the rendition is looked at, so a link without one counts as prepared and is not
  // tried again.
  params->prepared = 1;
  Rendition* r = action->getRendition();
  if (!r) return;
  params->title = PdfTextToUtf8(r->name);
  // A rendition without clip data leaves the policy empty, and so nothing is extracted for it.
  params->tempFilePolicy = r->clip ? Text(r->clip->tempFilePolicy) : std::string();
  params->clipBegin = r->clipBegin;
  params->clipLength = r->clipEnd - r->clipBegin;
  params->repeatCount = r->repeatCount;
  params->volume = r->volume;
  params->showControls = r->showControls ? 1 : 0;
  params->duration = r->duration;
  // The colour is taken whole or not at all: one negative component leaves the background in
  // params unchanged.
  if (r->bgRed >= 0 && r->bgGreen >= 0 && r->bgBlue >= 0) {
    params->bgRed = r->bgRed;
    params->bgGreen = r->bgGreen;
    params->bgBlue = r->bgBlue;
  }
  params->windowType = r->windowType;
  // Only a floating window has a size and place of its own. Its rectangle starts at 0,0, so the
  // right and bottom edges equal the width and height.
  if (r->windowType == 0) {
    params->windowPosition = r->floatPosition;
    params->winX1 = params->winY1 = 0;
    params->winX2 = r->floatWidth;
    params->winY2 = r->floatHeight;
    params->resizable = r->resize;
    params->titleBar = r->titleBar ? 1 : 0;
    // The window's own title replaces the rendition's name only when there is a title bar to show
    // it.
    if (params->titleBar) params->title = PdfTextToUtf8(r->title);
  }
  params->subtitleCount = action->getSubtitleCount();
}

void FillPlayParamsFromMovie(LinkMovie* movie, MediaPlayParams* params) {
  // Only a movie in a floating window changes the parameters; for the others the window type in
  // params stays.
  if (movie->getWindowType() != 0) return;
  params->windowType = 0;
  params->winX1 = params->winY1 = 0;
  params->winX2 = movie->getWindowWidth();
  params->winY2 = movie->getWindowHeight();
  params->windowPosition = movie->getWindowPosition();
  params->resizable = 1;
}

void PrepareMovieMedia(MediaPlayParams* params, MultimediaFile* file) {
  params->prepared = 1;
  params->tempFilePolicy = "TEMPALWAYS";
  const std::string type = file ? Text(file->getContentType()) : std::string();
  // A movie without a content type is looked up as "video/movie", whose table row gives kClipMovie
  // and "avi", unless the file name matches an earlier row.
  GetMediaTypeInfo(params, type.empty() ? "video/movie" : type);
}

void PrepareSoundMedia(MediaPlayParams* params, MultimediaFile* file) {
  params->showControls = 1;
  params->prepared = 1;
  params->tempFilePolicy = "TEMPALWAYS";
  const std::string type = file ? Text(file->getContentType()) : std::string();
  GetMediaTypeInfo(params, type.empty() ? "audio/wav" : type);
}

// Tries the plain name and then numbered ones. With t "1A.tmp" and "mp4" these are "1A.tmp.mp4",
// "1A.tmp1.mp4", "1A.tmp2.mp4" and so on, up to kMaxNameTries numbers; after that the answer is
// empty. The exists callback makes the search independent of the disk.
std::string FreeTempMediaName(const std::string& t, const std::string& extension,
                              bool (*exists)(const std::string& path)) {
  std::string name = t + "." + extension;
  for (int n = 1; exists(name); ++n) {
    if (n > kMaxNameTries) return std::string();
    name = t + std::to_string(n) + "." + extension;
  }
  return name;
}

// Chooses a path but does not create the file there. On failure the path is empty and the
// temporary mark is 0, so a path set earlier is lost either way.
bool MakeTempMediaPath(MediaPlayParams* params, const std::string& folder) {
  const std::string t = CreateUniqueTempFile(folder);
  if (t.empty()) {
    params->filePath.clear();
    IsTempFile(*params) = 0;
    return false;
  }
  params->filePath = FreeTempMediaName(t, params->fileExtension, Exists);
  int error = 0;
  // The placeholder goes only after the search, so its unique name stays reserved while names are
  // built from it.
  osDeleteFile(t.c_str(), &error);
  IsTempFile(*params) = params->filePath.empty() ? 0 : 1;
  return !params->filePath.empty();
}

// Answers 0 when unpacked, -12 when the archive does not open, -27 when it is too large and -24
// when ZipExtractAll answers 0; its other codes pass through. The archive object is freed on each
// way out.
int UnzipMediaArchive(const std::string& archivePath, const std::string& folder) {
  ZipArchive* archive = ZipNewArchive();
  if (!ZipOpenArchive(archivePath.c_str(), archive)) {
    ZipFreeArchive(archive);
    return -12;
  }
  long long total = 0;
  // The sizes are summed from the directory entries before the folder is made, so an archive
  // refused here leaves nothing on the disk.
  for (const ZipCentralRecord* entry : archive->entries) total += entry->uncompressedSize;
  if (total > kMaxUnpackedBytes) {
    ZipFreeArchive(archive);
    return -27;
  }
  osMakeDirectory(folder.c_str());
  const int result = ZipExtractAll(folder.c_str(), archive);
  ZipFreeArchive(archive);
  return result == 1 ? 0 : result == 0 ? -24 : result;
}

// Leaves its result in params->filePath. The answer is true only when an archive that is not
// embedded gets no temporary path or fails to unpack; PrepareLinkMedia does not use it.
bool ExtractMediaClip(MediaPlayParams* params, MultimediaFile* file, const std::string& folder) {
  if (!IsTempFileAllowed(params) || !file) return false;
  params->fileName = PdfTextToUtf8(file->getFileName());
  const std::string type = Text(file->getContentType());
  // The file's name is known from here on, so a kind still open gets a lookup that can match by
  // name too. A kind already found is kept.
  if (!type.empty() && params->mediaType == kClipOther) GetMediaTypeInfo(params, type);

  if (file->hasEmbeddedStream()) {
    if (params->fileName.empty()) {
      params->fileName = "untitled";
      if (!params->fileExtension.empty()) params->fileName += "." + params->fileExtension;
    }
    if (!MakeTempMediaPath(params, folder)) return false;
    int error = 0;
    FILE* out = osOpenFile(params->filePath.c_str(), "wb", &error);
    if (!out) return false;
    WriteEmbeddedStream(file, out);
    std::fclose(out);
    // The archive was just written at the path that the player will get, but that path must become
    // the folder. So "1A.tmp.zip" is renamed to "1A.tmp.zip_1", unpacked into a new folder
    // "1A.tmp.zip", and then deleted.
    if (IsZipKind(params->mediaType)) {
      const std::string folderPath = params->filePath;
      std::string archive;
      for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string candidate = folderPath + "_" + std::to_string(n);
        // A failed rename moves on to the next number just as a taken name does.
        if (!Exists(candidate) && RenameTo(folderPath, candidate)) {
          archive = candidate;
          break;
        }
      }
      if (archive.empty()) {
        // No name was free: the archive is not unpacked and goes with the clip's files.
        osDeleteFile(folderPath.c_str(), &error);
        return false;
      }
      UnzipMediaArchive(archive, folderPath);
      osDeleteFile(archive.c_str(), &error);
    }
    return false;
  }

  // A clip outside the document is looked for in a fixed order: the name as it stands, then as a
  // web address (the prefix covers https too), then beside the document. Without a document path
  // the last step is skipped and filePath keeps its value.
  const std::string& name = params->fileName;
  if (!name.empty() && Exists(name)) {
    params->filePath = FullPath(name);
  } else if (name.compare(0, 4, "http") == 0) {
    params->filePath = name;
  } else if (!params->documentPath.empty()) {
    const std::string documentFolder = FolderOf(params->documentPath);
    std::string joined = documentFolder.empty() ? name : documentFolder + kPathSeparator + name;
#ifdef _WIN32
    for (char& c : joined)
      if (c == '/') c = '\\';
#endif
    params->filePath = FullPath(joined);
  }
  if (IsZipKind(params->mediaType)) {
    // Copied first, because MakeTempMediaPath overwrites filePath with the folder to unpack into.
    // This archive is the user's own file, so unlike an embedded one it is neither renamed nor
    // deleted.
    const std::string archive = params->filePath;
    if (!MakeTempMediaPath(params, folder)) return true;
    return UnzipMediaArchive(archive, params->filePath) != 0;
  }
  return false;
}

// Prepares a link's media at most once, as each fill sets prepared. Links of other kinds, and
// null, are left alone.
void PrepareLinkMedia(LinkMedia* media, const std::string& folder) {
  if (!media) return;
  const LinkActionKind kind = media->getKind();
  if (kind != actionMovie && kind != actionRendition && kind != actionSound) return;
  MediaPlayParams* params = media->getPlayParams();
  if (!params || params->prepared || !media->isOk()) return;
  MultimediaFile* file = media->getMediaFile();
  // Returns before any fill, so prepared stays 0 and a later call can try again.
  if (!file) return;
  if (kind == actionMovie) {
    // The kind is looked up before the window is filled in, and both come before the extraction,
    // which needs the policy set here.
    PrepareMovieMedia(params, file);
    FillPlayParamsFromMovie(static_cast<LinkMovie*>(media), params);
  } else if (kind == actionRendition) {
    // This fill sets no clip kind; ExtractMediaClip finds it from the file's content type.
    FillPlayParamsFromRendition(static_cast<LinkRendition*>(media), params);
  } else {
    PrepareSoundMedia(params, file);
  }
  ExtractMediaClip(params, file, folder);
}

}  // namespace kv::media
