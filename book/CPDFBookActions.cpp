// Action execution: what the book does itself (pages, view modes, zoom, other documents,
// launches and web addresses, annotation flags, layers) and what it hands to its host window as
// notifications (destinations, media, the player's own commands), with each action's Next chain
// walked once per action object.
#include <windows.h>

#include <string>
#include <vector>

#include "book/BookLauncher.h"
#include "book/BookManagers.h"
#include "book/BookResource.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/interaction/ActionRules.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/IntHashMap.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/PdfLink.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/settings/CPropertyMap.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The count includes the terminating NUL, so the longest path that passes is 259 characters.
const int kPathChars = 260;
// Host codes of the executor.
const WPARAM kCodeMediaPlay = 255, kCodeMediaPlayOrResume = 254, kCodeMediaStop = 251, kCodeMediaPause = 253,
             kCodeMediaResume = 252, kCodeRateSlower = 194, kCodeLayersChanged = 51, kCodeFormsChanged = 212;

// The casts here and in fromU16 rely on wchar_t being 16 bits wide, as it is on Windows. Both
// directions stop at the first NUL, so text after an embedded one is dropped.
std::u16string u16UpToNul(const CString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>((LPCWSTR)text));
}
CString fromU16(const std::u16string& text) {
  return CString(reinterpret_cast<const wchar_t*>(text.c_str()));
}

// Bytes in the system code page as text.
CString fromCodePage(const ByteString* bytes) {
  if (!bytes || bytes->length <= 0) return CString();
  // The first call only measures and the second converts. The byte length is passed explicitly, so
  // the source needs no terminator and the count includes none. Null, empty or unconvertible input
  // gives an empty string.
  int count = MultiByteToWideChar(CP_ACP, 0, bytes->data, bytes->length, nullptr, 0);
  if (count <= 0) return CString();
  std::wstring wide((size_t)count, L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes->data, bytes->length, &wide[0], count);
  return CString(wide.c_str());
}

// The absolute form of a path, or empty when it does not fit the 260 characters that the
// shell and the file functions take.
CString fullPath(const CString& path) {
  wchar_t buffer[kPathChars];
  DWORD length = GetFullPathNameW(path, kPathChars, buffer, nullptr);
  // GetFullPathNameW returns 0 on failure and, when the buffer is too small, the size it would
  // need. A 259-character result is accepted, while one of 260 characters reports 261 and is
  // refused, with the buffer left unread.
  if (length == 0 || length >= (DWORD)kPathChars) return CString();
  return CString(buffer);
}

CString moduleFileName() {
  wchar_t buffer[kPathChars];
  DWORD length = GetModuleFileNameW(nullptr, buffer, kPathChars);
  // A path that does not fit is cut off and reported as the full buffer size, 260, so equality
  // already means failure. Callers must be ready for an empty result.
  if (length == 0 || length >= (DWORD)kPathChars) return CString();
  return CString(buffer);
}

// Goes by the file system alone: the target must exist, not be a directory and hold more than 10
// bytes. The content is not read.
bool isPdfTarget(const CString& target) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(target, GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The size comes in two 32-bit halves. A high half of 1 with a low half of 0 is 4294967296
  // bytes, which the low half alone would show as 0.
  unsigned long long size = ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  return size > 10;
}

}  // namespace

// Decodes a PDF text string and returns the length of the result. The output is emptied first, so
// null or empty input leaves an empty string and returns 0, which PerformLaunch uses as its test
// for a missing name.
int PdfStringToCString(CString& out, const ByteString* text) {
  out.Empty();
  if (!text || text->length <= 0) return 0;
  std::wstring buffer((size_t)text->length + 1, L'\0');
  int length = pdfTextToWide(text, &buffer[0], text->length + 1);
  // The decoder's count is held between 0 and the byte length before the resize, so neither a
  // negative nor an oversized count reaches it. The copy below ends at the first NUL, which is why
  // the CString's own length is returned.
  if (length > text->length) length = text->length;
  if (length < 0) length = 0;
  buffer.resize((size_t)length);
  out = buffer.c_str();
  return out.GetLength();
}

// Player mode is the one book mode kBookModeText. It decides whether the host is offered launch,
// named and media actions that the book would otherwise settle alone.
bool CPDFBook::IsPlayerMode() { return mode == kBookModeText; }

// Looks the name up in the open document under the document lock. The caller owns the result and
// deletes it; null covers a missing name, a closed book and an unknown destination alike.
LinkDest* CPDFBook::FindNamedDest(ByteString* name) {
  if (!name || !IsOpen()) return nullptr;
  OsLockGuard guard(pdf->GetDocLock());
  return GetPDFDoc()->getCatalog()->findDest(name);
}

// Runs the action and then its chain, and returns the sum of what PerformAction reported. Without
// a map from the caller, a fresh one lives for this call only; a map passed in keeps its entries,
// so actions already seen in an earlier call are skipped.
int CPDFBook::ExecuteAction(LinkAction* action, PdfAnnot* annot, IntHashMap* visited, LPCWSTR triggerName) {
  (void)triggerName;  // handed on unchanged; no action reads it
  if (!action || !view) return 0;
  IntHashMap* own = visited ? nullptr : new IntHashMap();
  IntHashMap* seen = visited ? visited : own;
  auto firstVisit = [&](LinkAction* a) {
    int num = a->getObjNum();
    if (num <= 0) return true;  // a direct dictionary is never treated as seen
    if (seen->lookup(num)) return false;
    // The object number itself is stored as the value, because lookup must return something other
    // than null for the action to count as seen. With objects 12, 15 and then 12 again, the first
    // two run and the last is skipped.
    seen->add(num, reinterpret_cast<void*>((intptr_t)num));
    return true;
  };
  int handled = 0;
  if (firstVisit(action)) {
    handled = PerformAction(action, annot);
    // The chain comes flattened in execution order (each action, then its own Next), walked
    // without recursion and bounded, so that a hostile chain neither overflows the stack nor
    // runs for ever.
    std::vector<LinkAction*> chain;
    // Asked again here because the action just performed may have closed the book. The lock covers
    // only the collecting, not the performing that follows.
    if (IsOpen()) {
      OsLockGuard guard(pdf->GetDocLock());
      collectActionChain(GetPDFDoc(), action, &chain);
    }
    // The chain's actions belong to this function, so each is deleted even when it is skipped. The
    // view is tested on each turn, since an earlier action may have taken it away.
    for (LinkAction* next : chain) {
      if (view && firstVisit(next)) handled += PerformAction(next, annot);
      delete next;
    }
  }
  delete own;
  return handled;
}

// A nonzero result means the action counts as handled, which is not the same as having had an
// effect. Movie and sound actions return 0 although the play code has been sent.
int CPDFBook::PerformAction(LinkAction* action, PdfAnnot* annot) {
  switch (action->getKind()) {
    case actionGoTo: {
      LinkGoTo* goTo = static_cast<LinkGoTo*>(action);
      // A destination held by the action is only borrowed. One found by name is a new object and
      // is deleted after Send, so the host must finish with it before Send returns.
      if (goTo->getDest()) {
        view->Send(kBookGoToDest, reinterpret_cast<LPARAM>(goTo->getDest()));
        return 1;
      }
      LinkDest* dest = FindNamedDest(goTo->getNamedDest());
      if (!dest) return 0;
      view->Send(kBookGoToDest, reinterpret_cast<LPARAM>(dest));
      delete dest;
      return 1;
    }
    case actionGoToR:
      return PerformRemoteGoTo(action);
    case actionLaunch:
      return PerformLaunch(action);
    case actionURI:
      return PerformUri(action);
    case actionNamed:
      return PerformNamed(action);
    case actionMovie:
    case actionSound: {
      LinkMedia* media = static_cast<LinkMedia*>(action);
      PrepareMediaPlay(media, annot);
      view->Send(kCodeMediaPlay, reinterpret_cast<LPARAM>(media->getPlayParams()));
      return 0;
    }
    case actionRendition:
      return PerformRendition(action, annot);
    case actionMediaExecute:
      return PerformMediaCommand(action);
    case actionSetOCGState:
      return PerformLayerSwitch(action);
    case actionHide:
      return PerformHide(action);
    case actionSubmitForm:
      return PerformSubmitForm(action);
    case actionResetForm:
      return PerformResetForm(action, annot);
    default:
      return 0;
  }
}

// Resolves the target against this document's path, then opens it in this book, in a viewer that
// already shows it, or in a new copy of this program. Once there is a file name the result is 1,
// even if nothing could be opened.
int CPDFBook::PerformRemoteGoTo(LinkAction* action) {
  LinkGoToR* goToR = static_cast<LinkGoToR*>(action);
  CString fileName = fromCodePage(goToR->getFileName());
  if (fileName.IsEmpty()) return 0;
  CString target = fromU16(RemoteTargetPath(u16UpToNul(GetFilePath()), u16UpToNul(fileName)));
  CString absolute = fullPath(target);
  int page = 0;
  // A destination given as a page reference names an object, not a page number, so it is not used
  // as one and page stays 0.
  if (goToR->getDest() && !goToR->getDest()->isPageRef()) {
    page = goToR->getDest()->getPageNum();
  } else if (LinkDest* dest = FindNamedDest(goToR->getNamedDest())) {
    if (!dest->isPageRef()) page = dest->getPageNum();
    delete dest;
  }
  if (absolute.IsEmpty()) return 1;
  // The path is parked and a message posted, so the open document is not replaced while its action
  // and the rest of the chain are still in use. OpenPendingDocument picks the path up later. A
  // target that fails isPdfTarget leaves the pending path and address as they were.
  if (!goToR->getNewWindow() && EndsWithPdf(u16UpToNul(target))) {
    if (isPdfTarget(absolute)) {
      pendingUrl.Empty();
      pendingPath = absolute;
      view->Post(kBookOpenPending, page);
    }
    return 1;
  }
  BookLauncher* launcher = GetBookLauncher();
  if (HWND other = launcher->FindViewerWindow(absolute)) {
    // The other window accepts by answering with the same code it was sent. With any other answer,
    // such as 0 from a window that does not know the message, a new copy of the program is
    // started.
    if (SendMessageW(other, kBookNotifyMessage, kBookShowInOtherViewer, page) == kBookShowInOtherViewer)
      return 1;
  }
  std::u16string parameters;
  CString program = moduleFileName();
  if (!program.IsEmpty() && ViewerParameters(u16UpToNul(page < 0 ? target : absolute), page, &parameters))
    launcher->Open(program, fromU16(parameters));
  return 1;
}

bool CPDFBook::ConfirmLaunch(const CString& target) {
  CString format;
  // Without the warning text the user cannot be asked, so the answer is no and nothing starts.
  if (!format.LoadString(IDS_BOOK_RUN_FILE_WARNING)) return false;
  CString text;
  text.Format(format, (LPCWSTR)target);
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int CPDFBook::PerformLaunch(LinkAction* action) {
  LinkLaunch* launch = static_cast<LinkLaunch*>(action);
  if (IsPlayerMode()) {
    // In player mode the host is asked first, and a nonzero answer ends the action there. With 0
    // the book carries on with the launch itself.
    if (int answer = (int)view->Send(kBookHostAction, reinterpret_cast<LPARAM>(action))) return answer;
  }
  CString fileName;
  if (!PdfStringToCString(fileName, launch->getFileName())) return 0;
  bool contentReader = false, embedded = false;
  // Both settings count only in player mode and only when the first property is YES. Otherwise
  // they stay false and the launch takes the ordinary way, with the question and the document's
  // own folder.
  if (IsPlayerMode() && properties && properties->GetString(L"ZADIRIDIZ_ORODAR") == L"YES") {
    contentReader = properties->GetString(L"CONTENT_READER") == L"YES";
    embedded = properties->GetString(L"EMBEDDED_CONTENT") == L"YES";
  }
  bool pdfTarget = EndsWithPdf(u16UpToNul(fileName));
  if (!embedded && !ConfirmLaunch(fileName)) return 1;
  // An embedded target is resolved from the program's own location and starts without the
  // question; any other is resolved from the document's path after the user has agreed. A refusal
  // returns 1, since the action has been dealt with.
  CString base = embedded ? moduleFileName() : GetFilePath();
  CString absolute = fullPath(fromU16(LaunchTargetPath(u16UpToNul(base), u16UpToNul(fileName))));
  if (absolute.IsEmpty()) return 1;
  BookLauncher* launcher = GetBookLauncher();
  CString shown = absolute;
  INT_PTR result;
  if (pdfTarget && contentReader) {
    std::u16string parameters;
    CString program = moduleFileName();
    if (program.IsEmpty() || !ViewerParameters(u16UpToNul(absolute), 0, &parameters)) return 1;
    shown = L"\"" + absolute + L"\"";
    result = launcher->Open(program, shown);
  } else {
    result = launcher->Open(absolute, nullptr);
  }
  // The result follows the ShellExecute convention: values up to 32 are error codes, and larger
  // ones mean success.
  if (result <= 32) {
    CString message;
    message.Format(L"ERROR(%d): Fail to open (%s)", (int)result, (LPCWSTR)shown);
    AfxMessageBox(message, MB_OK);
  }
  return 1;
}

int CPDFBook::PerformUri(LinkAction* action) {
  CString uri;
  PdfStringToCString(uri, static_cast<LinkURI*>(action)->getURI());
  // RouteForUri sorts the address into three cases: nothing to open, which returns 0; ask first,
  // where a refusal returns 1; and open at once. The last two share the Open call below.
  switch (RouteForUri(u16UpToNul(uri))) {
    case kUriNothing:
      return 0;
    case kUriAskFirst:
      // Files and programs named as addresses start only as a launch would.
      if (!ConfirmLaunch(uri)) return 1;
      break;
    case kUriOpen:
      break;
  }
  GetBookLauncher()->Open(uri, nullptr);
  return 1;
}

// Matches the name against the built-in commands and treats anything else as a possible
// destination name. A page command that cannot move, such as NextPage on the last page, still
// returns 1.
int CPDFBook::PerformNamed(LinkAction* action) {
  ByteString* name = static_cast<LinkNamed*>(action)->getName();
  // The name is built from its stored length and may be missing. An empty name matches no command
  // and ends in the last branch, where FindNamedDest turns a null name into 0.
  std::string text = name ? std::string(name->data, (size_t)name->length) : std::string();
  if (text == "NextPage") {
    if (CanGoNextPage()) GoNextPage();
  } else if (text == "PrevPage") {
    if (CanGoPrevPage()) GoPrevPage();
  } else if (text == "LastPage") {
    if (CanGoLastPage()) GoLastPage();
  } else if (text == "FirstPage") {
    if (CanGoFirstPage()) GoFirstPage();
  } else if (text == "Find") {
    if (HWND host = HostWindow()) {
      // The command goes to the parent of the host window, and by post, so this action does not
      // wait for it to be carried out.
      if (HWND frame = GetParent(host)) PostMessageW(frame, WM_COMMAND, 32808, 0);
    }
  } else if (text == "SinglePage" || text == "TwoPages" || text == "OneColumn" || text == "TwoColumns") {
    SetViewMode(text == "SinglePage" ? 1 : text == "TwoPages" ? 2 : text == "OneColumn" ? 3 : 4);
  } else if (text == "FitPage" || text == "FitWidth") {
    int first = 0, last = 0;
    // The zoom is computed from the first page of the visible spread, with 1 for the whole page
    // and 2 for its width. A result of 0 or less is not applied, so the current zoom stays.
    GetSpreadPages(&first, &last);
    int zoom = GetFitZoom(first, text == "FitPage" ? 1 : 2);
    if (zoom > 0) SetZoom(zoom);
  } else {
    // Names that are not commands go to the host first in player mode. Only when it answers 0 are
    // they looked up as destinations, and a name unknown there too returns 0.
    if (IsPlayerMode() && HostWindow()) {
      if (int answer = (int)view->Send(kBookHostAction, reinterpret_cast<LPARAM>(action))) return answer;
    }
    LinkDest* dest = FindNamedDest(name);
    if (!dest) return 0;
    if (HostWindow()) view->Send(kBookGoToDest, reinterpret_cast<LPARAM>(dest));
    delete dest;
  }
  return 1;
}

int CPDFBook::PerformRendition(LinkAction* action, PdfAnnot* annot) {
  LinkRendition* rendition = static_cast<LinkRendition*>(action);
  int op = rendition->getOp();
  // A negative operation means none was given, so the script is searched for a change of playing
  // rate. If it holds none, op stays negative and the switch falls to its default, which plays.
  if (op < 0 && rendition->hasAnnotRef() && annotEditor && rendition->getScript()) {
    ByteString* script = rendition->getScript();
    int rate = MediaRateOperation(std::string(script->data, (size_t)script->length));
    if (rate) op = rate;
  }
  MediaPlayParams* params = rendition->getPlayParams();
  // Stop, pause and resume name the player by annotation number, while play and rate changes pass
  // the parameter block. Without a block the number comes from the action's annotation reference.
  int annotNum = params ? params->annotNum : rendition->getAnnotRef().num;
  switch (op) {
    case 1:
      view->Send(kCodeMediaStop, annotNum);
      break;
    case 2:
      view->Send(kCodeMediaPause, annotNum);
      break;
    case 3:
      view->Send(kCodeMediaResume, annotNum);
      break;
    case 4:
      PrepareMediaPlay(rendition, annot);
      view->Send(kCodeMediaPlayOrResume, reinterpret_cast<LPARAM>(params));
      break;
    case 5:
    case 6:
    case 7:
      // Operations 5 to 7 map onto three consecutive host codes starting at 194, so 6 is sent as
      // 195.
      view->Send(kCodeRateSlower + (WPARAM)(op - 5), reinterpret_cast<LPARAM>(params));
      break;
    default:
      PrepareMediaPlay(rendition, annot);
      view->Send(kCodeMediaPlay, reinterpret_cast<LPARAM>(params));
      break;
  }
  return 0;
}

// Fills the play parameters with the document path, place on the page, window type, sound data and
// link outline. It must run before a play code is sent, and does its work once: prepared is set at
// the very end, so an early return leaves the block open to a later try.
void CPDFBook::PrepareMediaPlay(LinkMedia* media, PdfAnnot* annot) {
  MediaPlayParams* params = media->getPlayParams();
  if (!params || params->prepared || !media->isOk() || !IsOpen()) return;
  // Where the players find the document: the host's own path when it gave one (a stream open
  // names no file of the user's), else the engine's file.
  if (!mediaDocumentPath.IsEmpty()) {
    // The converted text lives in a temporary that ends with this statement, so it is copied into
    // the std::string straight away.
    params->documentPath = std::string(CW2A(mediaDocumentPath, CP_UTF8));
  } else if (ByteString* name = GetPDFDoc()->getFileName()) {
    params->documentPath.assign(name->data, static_cast<size_t>(name->length));
  }
  // The media's own annotation reference wins over the annotation passed in. If that reference
  // cannot be found, annot becomes null and the branch for media without a place is taken.
  if (media->hasAnnotRef() && (!annot || annot->ref.num != media->getAnnotRef().num))
    annot = FindAnnotByRef(media->getAnnotRef().num, media->getAnnotRef().gen, 0);
  if (annot) {
    // The border is taken off only when windowType is 3, and that is read before the end of this
    // branch sets it from the media. With xMin 100.7, xMax 300 and a width of 2, the media runs
    // from 102.7 to 298, and the whole-number window from 102 to 298.
    const double border = params->windowType == 3 && annot->borderStyle ? annot->borderStyle->width : 0;
    params->mediaX1 = annot->xMin + border;
    params->mediaY1 = annot->yMin + border;
    params->mediaX2 = annot->xMax - border;
    params->mediaY2 = annot->yMax - border;
    params->winX1 = static_cast<int>(params->mediaX1);
    params->winY1 = static_cast<int>(params->mediaY1);
    params->winX2 = static_cast<int>(params->mediaX2);
    params->winY2 = static_cast<int>(params->mediaY2);
    params->page = annot->pageNum;
    params->windowType = media->getWindowType();
  } else {
    params->windowType = 2;
    params->page = currentPage;
  }
  if (IsPlayerMode()) {
    params->playerMode = 3;
    // When the annotation has a rendition of its own, its play settings replace those of a
    // different rendition action aimed at it.
    LinkAction* own = annot ? annot->getAction("/") : nullptr;
    if (own && own != media && own->getKind() == actionRendition && media->getKind() == actionRendition) {
      if (MediaPlayParams* ownParams = static_cast<LinkMedia*>(own)->getPlayParams())
        params->settings = ownParams->settings;
    }
  }
  if (media->getKind() == actionSound && updater) {
    // Players take WAVE files, not a PDF sound's raw samples; once written the type is
    // "audio/wav", so a sound is converted once.
    MultimediaFile* file = media->getMediaFile();
    ByteString* type = file ? file->getContentType() : nullptr;
    // The length is compared first because the bytes are counted, not terminated; "audio/pcm" has
    // 9.
    if (type && type->length == 9 && memcmp(type->data, "audio/pcm", 9) == 0) {
      OsLockGuard guard(pdf->GetDocLock());
      if (CachedBlockStream* wave = updater->createTempStream(nullptr, 1)) {
        // The temporary stream is deleted here only if writing fails. After a successful write it
        // must stay, as the sound now draws on it.
        if (!static_cast<LinkSound*>(media)->writeWave(wave)) delete wave;
      }
    }
  }
  if (media->getKind() == actionRendition && annot) {
    LinkRendition* rendition = static_cast<LinkRendition*>(media);
    if (rendition->getSubtitleCount() == 0 && rendition->getPointCount() == 0) {
      // A rendition with neither subtitles nor points takes its outline from the link on the same
      // annotation. Each quad is 8 numbers, or 4 points, so two quads give 16 numbers and a point
      // count of 8.
      if (PdfLink* link = FindLinkByObject(annot->ref.num, -1, annot->pageNum)) {
        if (link->getQuadCount() > 0) {
          std::vector<double> points;
          for (int i = 0; i < link->getQuadCount(); ++i)
            points.insert(points.end(), link->getQuad(i), link->getQuad(i) + 8);
          rendition->setQuadPoints(points.data(), link->getQuadCount() * 4);
        }
      }
    }
  }
  BookManagerFactory* factory = GetBookManagerFactory();
  if (BookMediaPlayers* players = factory ? factory->GetMediaPlayers() : nullptr)
    players->PrepareLinkMedia(media, tempFolder);
  params->prepared = 1;
}

// Finds the annotation's page and passes the change to SetAnnotHidden. Returns true only if the
// hidden state really changed, which callers use to decide on saving and on stopping media.
bool CPDFBook::ShowAnnotation(int num, int gen, bool hide) {
  if (!annotEditor) return false;
  BookAnnotation* viewerAnnot = annotManager ? annotManager->FindAnnot(num) : nullptr;
  int page = viewerAnnot ? viewerAnnot->GetPage() : 0;
  if (!viewerAnnot) {
    PdfAnnot* annot = FindAnnotByRef(num, gen, 0);
    if (!annot) return false;
    // The engine's annotation is located by comparing pointers with each page's list, starting at
    // page 1 and ending at the first match. This loads page lists as it goes, so it is used only
    // when the annotation manager does not know the number.
    for (int p = 1; p <= pageCount && page == 0; ++p) {
      PdfAnnotList* list = LoadPageAnnots(p);
      for (int i = 0; list && i < list->getCount(); ++i)
        if (list->getAnnot(i) == annot) page = p;
    }
  }
  if (page <= 0) return false;
  return SetAnnotHidden(page, num, gen, hide, viewerAnnot);
}

bool CPDFBook::SetAnnotHidden(int page, int num, int gen, bool hide, BookAnnotation* viewerAnnot) {
  // A negative result means the page was not locked, so there is nothing to unlock. Every path
  // after this one reaches UnlockPage.
  if (annotEditor->LockPage(page) < 0) return false;
  int flags = annotEditor->GetAnnotFlagsByRef(num, gen);
  // Negative flags mean the annotation was not found. Value 2 is the PDF Hidden flag: hiding turns
  // 4 into 6 and showing turns 6 back into 4, leaving the other flags alone. Hiding what is
  // already hidden changes nothing and returns false.
  bool changed = flags >= 0 && ((flags & 2) != 0) != hide;
  if (changed) {
    flags = hide ? flags | 2 : flags & ~2;
    annotEditor->SetAnnotFlagsByRef(num, gen, flags);
    // The viewer's object keeps its own copy of the flags, which has to follow the document's.
    if (viewerAnnot) viewerAnnot->SetFlags(flags);
  }
  annotEditor->UnlockPage();
  return changed;
}

int CPDFBook::PerformHide(LinkAction* action) {
  LinkHide* hideAction = static_cast<LinkHide*>(action);
  bool hide = hideAction->getHide() == 1;
  bool anyChanged = false;
  for (int i = 0; i < hideAction->getTargetCount(); ++i) {
    PdfObject* target = hideAction->getTarget(i);
    PdfRef ref;
    // A target that came from an indirect reference is an annotation; a direct string is a field
    // name. Anything else is passed over.
    if (target->getSourceRef(&ref)) {
      // The call stands before the "or" on purpose: the other way round, one earlier change would
      // cut the expression short and later targets would never be switched.
      anyChanged = ShowAnnotation(ref.num, ref.gen, hide) || anyChanged;
      if (hide && anyChanged) view->Send(kBookStopMedia, ref.num);
    } else if (target->isString() && formModel && annotEditor) {
      // A field's widgets hide with it; they play no media, so no stop code.
      CString name;
      PdfStringToCString(name, target->getString());
      CFormField* field = formModel->FindFieldByName(name);
      for (int w = 0; field && w < formModel->GetWidgetCount(field); ++w) {
        int gen = 0, num = formModel->GetWidgetRef(field, w, &gen);
        int page = formModel->GetWidgetPage(field, w);
        // Widgets without an object number or a page cannot be addressed and are skipped. The call
        // comes first here for the same reason as above.
        if (num > 0 && page > 0) anyChanged = SetAnnotHidden(page, num, gen, hide, nullptr) || anyChanged;
      }
    } else {
      continue;
    }
    if (anyChanged) {
      FlushAnnotChanges();
      MarkFormsModified();
    }
  }
  return 0;
}

int CPDFBook::PerformMediaCommand(LinkAction* action) {
  LinkMediaExecute* command = static_cast<LinkMediaExecute*>(action);
  if (!HostWindow() || !command->getCommand() || command->getTargetNum() <= 0) return 0;
  ByteString* bytes = command->getCommand();
  std::string text(bytes->data, (size_t)bytes->length);
  int target = command->getTargetNum();
  if (text == "multimedia_play" || text == "tavro_play_annot") {
    view->Send(kBookStartMedia, target);
  } else if (text == "multimedia_pause") {
    view->Send(kCodeMediaPause, target);
  } else if (text == "multimedia_close" || text == "tavro_stop_annot") {
    view->Send(kBookStopMedia, target);
  } else if (!IsPlayerMode()) {
    return 1;
  } else if (text == "tavro_show_annot" || text == "tavro_hide_annot") {
    bool hide = text == "tavro_hide_annot";
    // Media is stopped only when the annotation has just been hidden; showing it, or hiding it a
    // second time, sends no stop.
    if (ShowAnnotation(target, command->getTargetGen(), hide) && hide) view->Send(kBookStopMedia, target);
  } else {
    // Commands the book does not know are left to the host, and its answer becomes the result.
    return (int)view->Send(kBookHostAction, reinterpret_cast<LPARAM>(action));
  }
  return 1;
}

// Applies a list of modes and layer groups, where each mode holds for the groups after it until
// the next mode. A list of fewer than two items cannot name both and is ignored.
int CPDFBook::PerformLayerSwitch(LinkAction* action) {
  LinkSetOCGState* layers = static_cast<LinkSetOCGState*>(action);
  OptionalContent* content = IsOpen() ? GetPDFDoc()->getOptContent() : nullptr;
  PdfObject* state = layers->getState();
  if (!content || !state->isArray() || state->getArray()->getLength() < 2) return 0;
  // One walk counts, the second applies: with preserveRB both stop at the first group
  // switched on.
  auto walk = [&](bool apply) {
    int changes = 0, mode = 1;  // 1 on, 0 off, 2 toggle
    PdfArray* items = state->getArray();
    for (int i = 0; i < items->getLength(); ++i) {
      PdfObject item;
      items->getRaw(i, &item);
      if (item.isName("ON")) {
        mode = 1;
      } else if (item.isName("OFF")) {
        mode = 0;
      } else if (item.isName("Toggle")) {
        mode = 2;
      } else if (item.isRef()) {
        if (OptionalContentGroup* group = content->findGroup(item.getRefNum(), item.getRefGen())) {
          // Only a real change counts. With preserveRB, take OFF 12 ON 15 18, where 12 is on and
          // the others are off: 12 goes off, 15 goes on and the walk stops, so 18 stays off.
          int next = mode == 2 ? !group->state : mode;
          if (next != group->state) {
            ++changes;
            if (apply) group->state = next;
            if (layers->getPreserveRB() && next == 1) {
              // The break skips the release at the end of the loop, so the item is released here
              // as well.
              item.release();
              break;
            }
          }
        }
      }
      item.release();
    }
    return changes;
  };
  // The counting walk touches no state, so a list that changes nothing leaves running jobs, page
  // images and the layer revision alone. Only zero or not matters here; the number itself is not
  // used.
  if (walk(false) == 0) return 0;
  StopLayerJobs();
  {
    // The states and the revision change under one hold of the render lock, so code that takes the
    // same lock never sees new states with the old revision.
    CSingleLock lock(&renderLock, TRUE);
    walk(true);
    // The revision follows the states, as the page images' keys and the disk cache's do.
    UpdateLayerRevision();
    view->Post(kCodeLayersChanged, 0);
    if (HWND host = HostWindow()) InvalidateRect(host, nullptr, TRUE);
  }
  return 0;
}

// Both marks are set together, since the book and the annotation manager each keep their own.
void CPDFBook::MarkFormsModified() {
  modified = 1;
  if (annotManager) annotManager->SetModified(true);
}

int CPDFBook::PerformSubmitForm(LinkAction* action) {
  // Only the classroom tests' scoring: nothing is ever sent anywhere.
  static const std::string scheme = "tavrotest:";
  ByteString* url = static_cast<LinkSubmitForm*>(action)->getURL();
  if (!formModel || !testManager || !url) return 0;
  std::string text(url->data, (size_t)url->length);
  // A text shorter than the prefix compares as different, so it is refused here too, and the
  // offset below cannot run past the end.
  if (text.compare(0, scheme.size(), scheme) != 0) return 0;
  CString group = fromCodePage(url);
  // The prefix is ten plain characters, so skipping ten leaves the group name: "tavrotest:unit3"
  // scores "unit3". The host is told only if something was scored.
  if (testManager->ScoreGroup((LPCWSTR)group + scheme.size()) > 0) {
    MarkFormsModified();
    view->Send(kCodeFormsChanged, reinterpret_cast<LPARAM>(action));
  }
  return 0;
}

int CPDFBook::PerformResetForm(LinkAction* action, PdfAnnot* annot) {
  LinkResetForm* reset = static_cast<LinkResetForm*>(action);
  if (!formModel) return 0;
  if (annot && testManager) {
    CString name = formModel->GetFieldName(formModel->FindFieldByRef(annot->ref.num));
    // An annotation whose field name has this prefix clears its whole test group and ignores the
    // action's own field list. The group is the part before the first dot: "TAVROTEST_A.q1" clears
    // "TAVROTEST_A".
    if (name.Left(10) == L"TAVROTEST_") {
      int dot = name.Find(L'.');
      CString group = dot > 0 ? name.Left(dot) : name;
      if (testManager->ClearGroup(group) > 0) {
        view->Send(kCodeFormsChanged, reinterpret_cast<LPARAM>(action));
        MarkFormsModified();
      }
      return 0;
    }
  }
  // Fields can be listed by reference or by name. Both are turned into names, so that one
  // comparison serves either form; a reference that matches no field is dropped.
  std::vector<CString> named;
  for (int i = 0; i < reset->getFieldCount(); ++i) {
    PdfObject* item = reset->getField(i);
    if (item->isRef()) {
      if (CFormField* field = formModel->FindField(item->getRefNum()))
        named.push_back(formModel->GetFieldName(field));
    } else if (item->isString()) {
      CString name;
      PdfStringToCString(name, item->getString());
      named.push_back(name);
    }
  }
  int changed = 0;
  // Bit 1 turns the list round. An empty list then excludes nothing, and every field is emptied.
  if (reset->getFlags() & 1) {
    // Exclude: every field but the named ones.
    for (int i = 0; i < formModel->GetFieldCount(); ++i) {
      CFormField* field = formModel->GetField(i);
      if (!field) continue;
      CString name = formModel->GetFieldName(field);
      bool listed = false;
      for (const CString& n : named) listed = listed || n == name;
      if (!listed) changed += formModel->SetFieldValue(field, L"");
    }
  } else {
    for (const CString& n : named)
      if (CFormField* field = formModel->FindFieldByName(n)) changed += formModel->SetFieldValue(field, L"");
  }
  if (changed > 0) {
    view->Send(kCodeFormsChanged, reinterpret_cast<LPARAM>(action));
    MarkFormsModified();
  }
  return 0;
}

// Runs the action that each annotation on the page ties to this trigger. Pages count from 1, and a
// page out of range or an annotation without such an action is passed over.
void CPDFBook::FireAnnotTriggers(const char* triggerName, int page) {
  if (!triggerName || !view || pageCount < 1 || page < 1 || page > pageCount) return;
  PdfAnnotList* list = LoadPageAnnots(page);
  for (int i = 0; list && i < list->getCount(); ++i) {
    PdfAnnot* annot = list->getAnnot(i);
    LinkAction* chosen = annot->getAction(triggerName);
    if (!chosen) continue;
    std::string trigger = triggerName;
    // For a Screen annotation's PV and PO triggers, the annotation's own rendition is preferred
    // when it names a different rendition object from the trigger's. With equal numbers the
    // trigger's action stays.
    if (chosen->getKind() == actionRendition && annot->isSubtype("Screen") &&
        (trigger == "PV" || trigger == "PO")) {
      LinkAction* own = annot->getAction("");
      if (own && own->getKind() == actionRendition &&
          static_cast<LinkRendition*>(own)->getRenditionNum() !=
              static_cast<LinkRendition*>(chosen)->getRenditionNum())
        chosen = own;
    }
    if (chosen->getKind() == actionRendition && GetMediaSubtitleCount(chosen) > 0) {
      // The subtitle position goes back to -1, before the first one, so the next playing does not
      // carry on from the last.
      static_cast<LinkRendition*>(chosen)->currentSubtitlePos = -1;
    }
    // Each annotation starts with an empty set of seen actions, so an action shared by two
    // annotations runs for both.
    ExecuteAction(chosen, annot, nullptr, nullptr);
  }
}

// Opens what an action left pending, with a path taking precedence over an address. Null means
// either that nothing was pending or that no error text was left. Other results point into
// errorText and hold only until that changes.
LPCWSTR CPDFBook::OpenPendingDocument(int page) {
  if (!pendingPath.IsEmpty()) {
    // The path is copied and cleared before Open, so a second call arriving during the opening
    // does not start the same document again. The address below is handled the same way.
    CString path = pendingPath;
    pendingPath.Empty();
    Open(path);
  } else if (!pendingUrl.IsEmpty()) {
    CString url = pendingUrl;
    pendingUrl.Empty();
    OpenURL(url, nullptr, false, nullptr, nullptr, 0, 1);
  } else {
    return nullptr;
  }
  // This goes out whether or not the opening succeeded; the outcome is in the returned text.
  if (view && HostWindow()) view->Send(kBookPendingOpened, page);
  return errorText.IsEmpty() ? nullptr : (LPCWSTR)errorText;
}
