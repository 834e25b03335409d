// Annotation talk: every annotation with a talk travels inside it as the talk's appearance.
// The layer keeps those appearances up to date, connects the talk client when a document is
// ready, and offers the talk commands: send, receive, synchronise, connect, new talk and the
// talker's setup.
#include <windows.h>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/AppGlobals.h"
#include "talk/CTalk.h"
#include "talk/CTalkClient.h"
#include "talk/CTalker.h"
#include "talk/CTalkerSetupDlg.h"

namespace {

// Resource ids of the talk messages. Each is passed to ToolText together with an English wording.
enum TalkStrings {
  kStringInvalidLength = 3604,
  kStringInvalidType = 3605,
  kStringMissingData = 3606,
  kStringDamaged = 3607,
  kStringPushed = 3608,
  kStringNotPushed = 3609,
  kStringNotPulled = 3611,
  kStringConnected = 3612,
  kStringNotConnected = 3613,
};

// Turns a failed ValidateTalks result into its message. OnSendTalks calls it for results below 1,
// so 0 and values under -3 fall to the default text.
CString ValidationText(int result) {
  switch (result) {
    case -3:
      return ToolText(kStringMissingData, L"Talk Validation Error: Missing mandatory data.");
    case -2:
      return ToolText(kStringInvalidType, L"Talk Validation Error: Invalid data type.");
    case -1:
      return ToolText(kStringInvalidLength, L"Talk Validation Error: Invalid data length.");
    default:
      return ToolText(kStringDamaged, L"Talk Validation Error: Damaged.");
  }
}

bool Open(CPDFBook* book) { return book && book->IsOpen(); }

}  // namespace

// Accepts null, so callers may pass TalkClient() without a test of their own. Being enabled is not
// enough; the client must also be ready.
bool CLayerAnnotation::TalkLoggedIn(CTalkClient* talks) {
  return talks && talks->IsEnabled() && talks->ready != 0;
}

// With an annotation only that one is stored, with null those of all pages. Note editing is ended
// first, before any annotation is turned into XML.
void CLayerAnnotation::UpdateTalkAppearances(CTavroAnnotation* annot) {
  if (!book) return;
  EndPopupNoteEdit();
  CTavroAnnotManager* manager = Manager();
  CTalkClient* talks = TalkClient();
  if (!manager || !talks) return;
  bool changed = false;
  auto store = [&](CTavroAnnotation* a) {
    // Annotations without a talk, and ids the client does not know, are skipped without an error.
    if (!a || a->talkId.empty()) return;
    if (CTalk* talk = talks->FindTalk(a->talkId.c_str()))
      if (talk->SetAppearance(a->page, a->ToXmlString())) changed = true;
  };
  if (annot) {
    store(annot);
  } else {
    // Pages count from 1 and the annotations on a page from 0.
    for (int page = 1; page <= book->GetPageCount(); ++page)
      for (int i = 0; i < manager->GetAnnotCount(page); ++i) store(manager->GetAnnot(i, page));
  }
  // Stopping here when no appearance changed keeps the modified flags and the notification for
  // real changes. AutoSave calls this method and is itself run by change notices, so notifying
  // each time could go round in a circle.
  if (!changed) return;
  talks->modified = TRUE;
  manager->SetModified(true);
  Notify(kBookAnnotsChanged, 0x00FFFFFF, true);
}

// Fetches the scheme, logs in if the server wants it and falls back to the local talker when a
// step fails. A result above 0 means success. 0 is also returned when there is no open book or no
// enabled client.
int CLayerAnnotation::ConnectTalkServer() {
  CTalkClient* talks = TalkClient();
  if (!Open(book) || !talks || !talks->IsEnabled()) return 0;
  int result = talks->FetchTalkScheme(TRUE);
  if (result <= 0) {
    talks->InitLocalTalker();
  } else if (talks->loginType != 0) {
    // With loginType 0 there is no login and the result of the scheme fetch stands.
    if (talks->loginType == 1) {
      result = talks->Login(gCookie);
    } else {
      talks->LoginWithPassword(L"", L"");
      GetToolPrompts()->ShowMessage(
          L"\xAD6C\xD604\xB418\xC9C0 \xC54A\xC740 \xAE30\xB2A5\xC785\xB2C8\xB2E4. (ID/PW \xBC29\xC2DD "
          L"\xD1A0\xD06C "
          L"\xC11C\xBC84 \xB85C\xADF8\xC778)",
          host);
      result = 0;
    }
    if (result <= 0)
      talks->InitLocalTalker();
    else
      talks->options |= CTalkClient::kPullWithoutAsking | CTalkClient::kRepairValues;
  }
  // A negative result leaves the manager's user and authors as they were. With 0 the method goes
  // on, so the local talker's name is still taken over.
  if (result < 0) return result;
  if (CTavroAnnotManager* manager = Manager()) {
    CTalker* me = talks->GetTalker();
    const CString name = me ? me->GetAttribute(L"nm") : CString();
    manager->SetUserName(name);
    manager->AddAuthor(name);
    // Emptied first, so that in the case of a single shown author no name from an earlier
    // connection stays visible.
    manager->shownAuthors.clear();
    // With a login type set the annotations of all authors are shown; without one only those of
    // the talker just named.
    if (talks->loginType > 0) {
      manager->SetShowAllAuthors(1);
    } else {
      manager->SetShowAllAuthors(0);
      manager->ShowAuthor(name);
    }
  }
  return result;
}

// --- the commands ---

void CLayerAnnotation::OnUpdateSendTalks(CCmdUI* ui) {
  CTalkClient* talks = TalkClient();
  // Deletions count too: after the last talk has been removed, the server still has to be told of
  // it.
  ui->Enable(Open(book) && Manager() && talks && TalkLoggedIn(talks) &&
             (talks->GetTalkCount() > 0 || talks->deletions.GetSize() > 0));
}

void CLayerAnnotation::OnSendTalks() {
  CTalkClient* talks = TalkClient();
  if (!Open(book) || !Manager() || !talks || !talks->IsEnabled() || !TalkLoggedIn(talks)) return;
  // The appearances are renewed before validation and push, so both see the current annotations.
  // If validation fails, nothing is pushed.
  UpdateTalkAppearances(nullptr);
  const int valid = talks->ValidateTalks();
  if (valid < 1) {
    GetToolPrompts()->ShowMessage(ValidationText(valid), host);
    return;
  }
  GetToolPrompts()->ShowMessage(talks->Push() > 0
                                    ? ToolText(kStringPushed, L"Talks was pushed successfully.")
                                    : ToolText(kStringNotPushed, L"Talks was not pushed successfully."),
                                host);
}

void CLayerAnnotation::OnUpdateReceiveTalks(CCmdUI* ui) {
  CTalkClient* talks = TalkClient();
  ui->Enable(Open(book) && Manager() && talks && TalkLoggedIn(talks));
}

void CLayerAnnotation::OnReceiveTalks() {
  CTalkClient* talks = TalkClient();
  if (!Open(book) || !Manager() || !talks || !talks->IsEnabled() || !TalkLoggedIn(talks)) return;
  // An open note is closed before the pull, as the import may replace the annotation it belongs
  // to.
  EndPopupNoteEdit();
  if (talks->Pull() <= 0) {
    GetToolPrompts()->ShowMessage(ToolText(kStringNotPulled, L"Talks was not pulled successfully."), host);
    return;
  }
  ImportXmlAnnots(nullptr);
  // OnAnnotChange tests for this very value and then goes through the selection again.
  Notify(kBookAnnotsChanged, 0x10FFFFFF, true);
  Repaint(TRUE);
}

void CLayerAnnotation::OnSyncTalks() {
  // Sending comes first, so local changes go out before the pull. The receive step runs even if
  // the sending was refused or failed, and each step shows its own message.
  OnSendTalks();
  OnReceiveTalks();
}

void CLayerAnnotation::OnUpdateConnectTalkServer(CCmdUI* ui) {
  CTalkClient* talks = TalkClient();
  // Being logged in is not required here, since this command is the way to get there.
  ui->Enable(Open(book) && Manager() && talks && talks->IsEnabled());
}

void CLayerAnnotation::OnConnectTalkServer() {
  CTalkClient* talks = TalkClient();
  if (!Open(book) || !talks || !talks->IsEnabled()) return;
  ConnectTalkServer();
  GetToolPrompts()->ShowMessage(
      TalkLoggedIn(talks)
          ? ToolText(kStringConnected, L"Connected to the talk server.\nThe talk server is OK.")
          : ToolText(kStringNotConnected, L"Cannot Connect to the talk server.\nTry it later."),
      host);
}

void CLayerAnnotation::OnUpdateNewTalk(CCmdUI* ui) {
  const auto selected = Selection();
  ui->Enable(Open(book) && TalkClient() && selected.size() == 1 && selected.front().first->talkId.empty());
}

void CLayerAnnotation::OnNewTalk(UINT id) {
  CTalkClient* talks = TalkClient();
  const auto selected = Selection();
  if (!Open(book) || !talks || selected.size() != 1 || !selected.front().first->talkId.empty()) return;
  // The command ids run in step with the classes: kTalkFirstNewCommand is class 0, the next id
  // class 1. An id outside the list passes a null class.
  const int index = static_cast<int>(id) - kTalkFirstNewCommand;
  CTalkClass* talkClass = index >= 0 && index < talks->classes.GetSize() ? talks->classes[index] : nullptr;
  CTalk* talk = talks->NewTalk(nullptr, talkClass, L"");
  if (!talk) return;
  // The id ties the annotation to its new talk. From then on UpdateTalkAppearances finds the pair,
  // and the New Talk command is disabled for this annotation.
  selected.front().first->SetTalkId(talk->GetId());
  OnOpenNotes();
}

void CLayerAnnotation::OnTalkerSetup() {
  CTalkClient* talks = TalkClient();
  // The talker can be edited only where no login is used. After OK the new name is also given to
  // the manager.
  if (!Open(book) || !talks || talks->loginType != 0) return;
  CTalker* me = talks->GetTalker();
  if (!me) return;
  if (EditLocalTalker(me, host) == IDOK)
    if (CTavroAnnotManager* manager = Manager()) manager->SetUserName(me->GetAttribute(L"nm"));
}
