#pragma once
#include "engine/document/links/LinkAction.h"

class ByteString;
class LinkDest;
class PdfDict;

// The actions that move the reader somewhere: to a destination of this or another document, to
// a program or web address, to a named viewer command, to an article; and the kind the viewer
// does not know. Each reads its own entries from the action dictionary; strings, destinations
// and lists belong to the action.

// A go-to action: a destination array or a named destination.
class LinkGoTo : public LinkAction {
public:
  // From a destination value: a name or string (named), an array (explicit), else reported.
  explicit LinkGoTo(PdfObject* destObj);
  ~LinkGoTo() override;
  bool isOk() override { return dest || namedDest; }
  LinkActionKind getKind() override { return actionGoTo; }
  LinkDest* getDest() const { return dest; }
  ByteString* getNamedDest() const { return namedDest; }

private:
  LinkDest* dest;
  ByteString* namedDest;
};

// A go-to in another file.
class LinkGoToR : public LinkAction {
public:
  explicit LinkGoToR(PdfDict* action);
  ~LinkGoToR() override;
  bool isOk() override { return fileName && (dest || namedDest); }
  LinkActionKind getKind() override { return actionGoToR; }
  ByteString* getFileName() const { return fileName; }
  LinkDest* getDest() const { return dest; }
  ByteString* getNamedDest() const { return namedDest; }
  int getNewWindow() const { return newWindow; }

private:
  ByteString* fileName;
  LinkDest* dest;
  ByteString* namedDest;
  int newWindow;
};

// A file to open or a program to start (the viewer asks the user first).
class LinkLaunch : public LinkAction {
public:
  explicit LinkLaunch(PdfDict* action);
  ~LinkLaunch() override;
  bool isOk() override { return fileName != nullptr; }
  LinkActionKind getKind() override { return actionLaunch; }
  ByteString* getFileName() const { return fileName; }
  ByteString* getParams() const { return params; }
  int getNewWindow() const { return newWindow; }

private:
  ByteString* fileName;
  ByteString* params;
  int newWindow;
};

// A web address, kept as stored (relative ones are completed by the viewer).
class LinkURI : public LinkAction {
public:
  explicit LinkURI(PdfDict* action);
  // A web address found in page text (fromPageText 1); takes the string over.
  LinkURI(ByteString* uri, int fromPageText);
  ~LinkURI() override;
  bool isOk() override { return uri != nullptr; }
  LinkActionKind getKind() override { return actionURI; }
  ByteString* getURI() const { return uri; }
  int getFromPageText() const { return fromPageText; }

private:
  int fromPageText;
  ByteString* uri;
};

// A viewer command by name (NextPage, FirstPage, ...).
class LinkNamed : public LinkAction {
public:
  explicit LinkNamed(PdfDict* action);
  // Takes the name over; the viewer makes its own page and view commands with it.
  explicit LinkNamed(ByteString* name);
  ~LinkNamed() override;
  bool isOk() override { return name != nullptr; }
  LinkActionKind getKind() override { return actionNamed; }
  ByteString* getName() const { return name; }

private:
  ByteString* name;
};

// An article thread, and optionally a bead of it, in this or another file.
class LinkArticle : public LinkAction {
public:
  explicit LinkArticle(PdfDict* action);
  ~LinkArticle() override;
  bool isOk() override { return threadTitle || threadNum > 0 || threadIndex >= 0; }
  LinkActionKind getKind() override { return actionArticle; }
  ByteString* getFileName() const { return fileName; }
  ByteString* getThreadTitle() const { return threadTitle; }
  int getThreadNum() const { return threadNum; }
  int getThreadGen() const { return threadGen; }
  int getThreadIndex() const { return threadIndex; }
  int getBeadNum() const { return beadNum; }
  int getBeadGen() const { return beadGen; }
  int getBeadIndex() const { return beadIndex; }

private:
  ByteString* fileName;
  ByteString* threadTitle;
  int threadNum, threadGen, threadIndex;
  int beadNum, beadGen, beadIndex;
};

// An action type the viewer does not handle; kept by name, never run.
class LinkUnknown : public LinkAction {
public:
  explicit LinkUnknown(const char* name);
  ~LinkUnknown() override;
  bool isOk() override { return actionName != nullptr; }
  LinkActionKind getKind() override { return actionUnknown; }
  ByteString* getActionName() const { return actionName; }

private:
  ByteString* actionName;
};
