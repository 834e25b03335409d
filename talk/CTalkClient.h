// The talk client of one book. So far its talk store: the book's talk classes, the tree of
// top-level talks and their replies, every talk by id, the talks' authors and the ids of
// deleted top-level talks the server is still to be told of; the Talks document in which the
// store is merged from texts and files and written out. The server side and the local talker
// come with the talk-server exchange.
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
  // The options word's bit by which ValidateTalks repairs values instead of failing.
  static constexpr int kRepairValues = 2;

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
  // Empties the store, takes the document id and reads the declaration's talk classes.
  void Activate(LPCWSTR docId, LPCWSTR declarationXml) override;
  void LoadTalks(const char* talksXml, int length) override;
  int GetTalkCount() override { return static_cast<int>(talks.GetSize()); }
  BookTalk* NewTalk(LPCWSTR id) override;
  BookTalk* NewReply(BookTalk* parent, LPCWSTR id) override;
  // Deletes the classes and every talk; the local talker stays.
  void Reset() override;
  bool ForgetTalk(BookTalk* talk) override;

  CTypedPtrArray<CPtrArray, CTalkClass*> classes;
  CTypedPtrArray<CPtrArray, CTalk*> talks;
  TalkIdMap talkMap;
  CTypedPtrArray<CPtrArray, CTalker*> talkers;  // the talks'; not owned
  CTalker* localTalker = nullptr;
  CStringArray deletions;
  int options = 0;
  CString documentId;
  CString uci;
  BOOL modified = FALSE;

private:
  // One "Talk" element merged into the talks by id: by its stamp, or replacing a held talk
  // whatever the stamps.
  void MergeTalk(IXMLDOMElement* element, bool byStamp);
  void Enqueue(const CString& talkId);
};
