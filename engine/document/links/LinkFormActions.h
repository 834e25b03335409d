#pragma once
#include "engine/document/links/LinkAction.h"

class ByteString;
class PdfDict;

// The actions on the document's own objects: scripts (kept, never run), showing and hiding
// annotations, submitting and resetting form fields, switching optional-content groups.

// A script; the viewer runs none, it only recognises a few known calls elsewhere.
class LinkJavaScript : public LinkAction {
public:
  explicit LinkJavaScript(PdfDict* action);
  ~LinkJavaScript() override;
  bool isOk() override { return script != nullptr; }
  LinkActionKind getKind() override { return actionJavaScript; }
  ByteString* getScript() const { return script; }

private:
  ByteString* script;
};

// A list of fields or annotations: each item a field name (string) or an object reference
// (a reference or writer-held object), as stored.
class LinkFieldList {
public:
  LinkFieldList() = default;
  ~LinkFieldList();
  LinkFieldList(const LinkFieldList&) = delete;
  LinkFieldList& operator=(const LinkFieldList&) = delete;

  // The strings, references and writer-held objects of an array (others skipped).
  void readArray(PdfObject* array);
  void add(PdfObject* target);  // moves the object in
  int getCount() const { return count; }
  // Null when i is outside the list.
  PdfObject* get(int i) const;

private:
  PdfObject* items = nullptr;  // owned
  int count = 0;
  int capacity = 0;
};

// Shows (hide 0) or hides the annotations of the targets.
class LinkHide : public LinkAction {
public:
  explicit LinkHide(PdfDict* action);
  bool isOk() override { return targets.getCount() > 0; }
  LinkActionKind getKind() override { return actionHide; }
  int getTargetCount() const { return targets.getCount(); }
  PdfObject* getTarget(int i) const { return targets.get(i); }
  int getHide() const { return hide; }

private:
  LinkFieldList targets;
  int hide;
};

// Sends form fields to a URL.
class LinkSubmitForm : public LinkAction {
public:
  explicit LinkSubmitForm(PdfDict* action);
  ~LinkSubmitForm() override;
  bool isOk() override { return url != nullptr; }
  LinkActionKind getKind() override { return actionSubmitForm; }
  ByteString* getURL() const { return url; }
  int getFlags() const { return flags; }
  int getFieldCount() const { return fields.getCount(); }
  PdfObject* getField(int i) const { return fields.get(i); }

private:
  ByteString* url;
  int flags;
  LinkFieldList fields;
};

// Resets form fields (all of them without a list).
class LinkResetForm : public LinkAction {
public:
  explicit LinkResetForm(PdfDict* action);
  bool isOk() override { return true; }
  LinkActionKind getKind() override { return actionResetForm; }
  int getFlags() const { return flags; }
  int getFieldCount() const { return fields.getCount(); }
  PdfObject* getField(int i) const { return fields.get(i); }

private:
  int flags;
  LinkFieldList fields;
};

// Turns optional-content groups on, off or over, as the State array says.
class LinkSetOCGState : public LinkAction {
public:
  explicit LinkSetOCGState(PdfDict* action);
  ~LinkSetOCGState() override;
  bool isOk() override { return state.isArray(); }
  LinkActionKind getKind() override { return actionSetOCGState; }
  PdfObject* getState() { return &state; }
  int getPreserveRB() const { return preserveRB; }

private:
  PdfObject state;
  int preserveRB;
};
