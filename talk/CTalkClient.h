// The talk client of one book. Its talk store: the book's talk classes, the tree of top-level
// talks and their replies, every talk by id, the talks' authors and the ids of deleted
// top-level talks the server is still to be told of; the Talks document in which the store is
// merged from texts and files and written out. Its server side: the talk server's URL, the
// document's identity, the login and the local talker, the requests (login, activate,
// talkScheme, pull, push, del) and the activation from the document's declaration.
#pragma once

#include <windows.h>

#include <msxml2.h>

#include "book/BookManagers.h"
#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CStringArray.h"
#include "platform/mfc/base/CTypedPtrArray.h"
#include "talk/CTalk.h"
#include "talk/CTalkClass.h"
#include "talk/CTalker.h"
#include "talk/TalkIdMap.h"

class CTalkClient : public BookTalkClient {
public:
  // The options word's bit by which a document's talks are pulled without asking.
  static constexpr int kPullWithoutAsking = 1;
  // The options word's bit by which ValidateTalks repairs values instead of failing.
  static constexpr int kRepairValues = 2;
  // Answers larger than this fail as requests.
  static constexpr long long kAnswerLimit = 64ll << 20;

  CTalkClient();
  ~CTalkClient() override;
  CTalkClient(const CTalkClient&) = delete;
  CTalkClient& operator=(const CTalkClient&) = delete;

  // A talk of the class (the first class when null; null when none is declared) under the id
  // (a new one when empty), written by a copy of the local talker, a reply of parent when one
  // is given (its upperTalkId then the parent's id, whatever id was given).
  CTalk* NewTalk(CTalk* parent, CTalkClass* talkClass, LPCWSTR talkId);
  // The same with the class by its index (0 the first); null for an index outside the list.
  CTalk* NewTalk(CTalk* parent, int classIndex, LPCWSTR talkId);
  // Takes the talk and its subtree out of the store without deleting them; a top-level talk's
  // id is queued for deletion on the server (once). 0 for null, else 1.
  int ForgetTalk(CTalk* talk);
  // Forgets the talk, takes it out of its parent's replies and deletes it with its subtree.
  void DeleteTalk(CTalk* talk);
  CTalk* FindTalk(LPCWSTR talkId) override;
  // Along the top-level talks, ignoring case.
  CTalk* FindTopLevelTalk(LPCWSTR talkId);
  CTalk* GetTalk(int index) override;
  // The talker at the index; the local talker past the end.
  CTalker* GetTalker(int index);
  CTalker* FindTalker(LPCWSTR volumeId);
  CTalkClass* FindClass(LPCWSTR sq);
  // The top-level talks and every reply list again from the talks by id; always 1.
  int RebuildTalkTree();
  // One talker per volumeId among the talks' talkers; the list's length.
  int CollectTalkers();
  // Merges a Talks text: 1 merged (or nothing to merge), 0 another document's talks, -1 not XML.
  int LoadTalks(const char* text);
  // Merges a Talks file whatever its document and stamps; 0 done, -1 it does not load.
  int ImportTalks(LPCWSTR path) override;
  BOOL WriteIdentity(IXMLDOMDocument* doc, IXMLDOMElement* root);
  // The talk, then its replies depth first, all under parent; always 1.
  int WriteTalk(CTalk* talk, IXMLDOMDocument* doc, IXMLDOMElement* parent);
  // The store as a UTF-8 Talks text; "" when no document could be made.
  CStringA GetTalksXml();
  // 1 saved, 0 not written (an earlier file stays as it was), -1 no document could be made.
  int SaveTalksXml(LPCWSTR path);
  // Where SaveTalksXml writes before it replaces the file.
  static CString SavingPath(LPCWSTR path);
  // ValidateFields of every talk (repairing with the options' bit); the first result below 1,
  // else 1.
  int ValidateTalks();

  // What the book asks.
  CString GetDocumentId() override { return documentId; }
  CTalker* GetTalker() override { return localTalker; }
  bool IsLoggedIn() override { return IsEnabled() && loginType > 0; }
  bool IsLocalTalk(BookTalk* talk) override { return IsMyTalk(dynamic_cast<CTalk*>(talk)) != FALSE; }
  BookTalker* GetTalkerAt(int index) override;
  // Resets the client and reads the declaration (UTF-16) into it, asking the server for the
  // classes when it names only an activation and for every class's scheme it lacks: 1 or more
  // when the classes are in place, 0 without a text or when a scheme was not obtained, -1 for
  // an unusable declaration or a scheme answer that is not XML.
  int Activate(LPCWSTR docId, LPCWSTR declarationXml) override;
  void LoadTalks(const char* talksXml, int length) override;
  int GetTalkCount() override { return static_cast<int>(talks.GetSize()); }
  BookTalk* NewTalk(LPCWSTR id) override;
  BookTalk* NewReply(BookTalk* parent, LPCWSTR id) override;
  // Deletes the classes and every talk, empties the deletion queue and the last error, clears
  // the ready and modified flags and sets the options to 3; the server URL, the identity, the
  // cookie and the login type stay.
  void Reset() override;
  bool ForgetTalk(BookTalk* talk) override;

  // The activation's steps. ReadActivation: 1, or -1 without a document, a class declaration
  // or an activation name. ReadLoginResult: whether a login is now required.
  // FetchTalkScheme: the result of the last class asked (1 when none had to be).
  int ReadActivation(IXMLDOMDocument* doc);
  BOOL ReadLoginResult(IXMLDOMElement* element);
  int FetchTalkScheme(BOOL force);

  // The local talker from MySelf.xml (or the Windows user name) and this machine; always 1.
  int InitLocalTalker();

  // The requests. Request: one GET, the answer's bytes ("" on failure, with the last error
  // set). Login and LoginWithPassword: 1 when the answer's talker was read, else -1. Pull: the
  // merge's result, 0 for an empty answer. Push: the deletions, then the talks; the push's
  // result, 1 without talks. PushTalks: 1 when the server says "success". PushDeletions: the
  // last error code.
  CStringA Request(LPCWSTR query);
  int Login(LPCWSTR cookieText);
  int LoginWithPassword(LPCWSTR id, LPCWSTR password);
  int Pull();
  int Push();
  int PushTalks(const CStringA& text);
  int PushDeletions();
  BOOL IsEnabled() const;
  BOOL IsMyTalk(CTalk* talk) const;

  // Shows a failed request's text; null shows a message box over the active window. Tests
  // and hosts without a window set their own.
  using MessageSink = void (*)(void* user, LPCWSTR text);
  MessageSink messageSink = nullptr;
  void* messageUser = nullptr;
  // The window that stays painted while a request runs and owns its progress window; the
  // progress window comes from these services (none: no progress window).
  HWND requestOwner = nullptr;
  BookUiServices* uiServices = nullptr;

  CTypedPtrArray<CPtrArray, CTalkClass*> classes;
  CTypedPtrArray<CPtrArray, CTalk*> talks;
  TalkIdMap talkMap;
  CTypedPtrArray<CPtrArray, CTalker*> talkers;  // the talks'; not owned
  CTalker* localTalker = nullptr;
  CStringArray deletions;
  int options = 3;
  int ready = 0;
  CString serverUrl;
  CString documentId;
  CString uci;
  CString activationName;
  CString cookie;
  int loginType = 0;
  BOOL modified = FALSE;
  CString lastErrorText;
  int lastErrorCode = 0;

private:
  // One exchange with the server: a GET of the query, or a POST of a raw body (contentType
  // set) or of the form field. False on failure, with the last error set.
  bool Exchange(LPCWSTR query, bool post, const CStringA& body, LPCSTR contentType, LPCSTR fieldName,
                CStringA* answer);
  // Reads a login answer into the local talker; the ready flag follows the result.
  int ReadLoginAnswer(const CStringA& answer);
  void ShowMessage(LPCWSTR text);

  // One "Talk" element merged into the talks by id: by its stamp, or replacing a held talk
  // whatever the stamps.
  void MergeTalk(IXMLDOMElement* element, bool byStamp);
  void Enqueue(const CString& talkId);
};
