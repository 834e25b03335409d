// One terminal field of a document's interactive form: its type, flags, fully qualified name,
// the dictionary that holds its value, its widget annotations (the pages' own, not owned), the
// actions of its AA entry and its options. Values are read from and written to the field
// dictionary the caller hands in, so that the model decides where that dictionary comes from
// (a fresh fetch for reading, the writer's copy for writing).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class LinkAction;
class PdfAnnot;
class PdfDict;
class PdfDocument;

// The Ff bits the model reads.
enum FormFieldFlag { formFlagRadio = 0x8000, formFlagPushButton = 0x10000 };

// What Opt held: nothing, plain strings, or export and display pairs.
enum FormOptionKind { formOptionsNone = 0, formOptionsPlain = 1, formOptionsPairs = 2 };

class FormField {
public:
  FormField();
  ~FormField();
  FormField(const FormField&) = delete;
  FormField& operator=(const FormField&) = delete;

  std::unique_ptr<ByteString> type;      // FT, or "UNKNOWN"
  int flags = 0;                         // Ff
  std::unique_ptr<ByteString> fullName;  // FE FF, UTF-16BE partial names joined by 00 2E
  PdfDocument* document = nullptr;
  CrossRefTable* xref = nullptr;
  PdfRef ref = {0, 0};                         // the field dictionary
  std::vector<PdfAnnot*> widgets;              // the pages' annotations, not owned
  std::map<std::string, LinkAction*> actions;  // AA by trigger, owned
  int optionKind = formOptionsNone;
  // Opt flattened: one string per option, or export value then display text per option.
  std::vector<std::unique_ptr<ByteString>> options;

  bool isType(const char* name) const;
  bool IsPushButton() const { return (flags & formFlagPushButton) && !(flags & formFlagRadio); }
  bool IsRadio() const { return (flags & formFlagRadio) != 0; }
  // A check box or radio button: a button that keeps a state.
  bool IsStateButton() const { return isType("Btn") && !IsPushButton(); }

  PdfAnnot* GetWidget(int w) const;
  // The position of the widget matching ref (a negative generation matches any), or -1.
  int FindWidget(PdfRef ref) const;
  PdfAnnot* FindWidgetAnnot(PdfRef ref) const;

  // The value as a new string (the caller deletes it), or null.
  ByteString* GetValue(PdfDict* fieldDict) const;
  // 1 when the type is one whose value this writes.
  int SetValue(PdfDict* writableFieldDict, const wchar_t* text) const;
  // Up to max integer entries of I into out; the length of I (0 when I is no array).
  int GetSelectedIndices(PdfDict* fieldDict, int* out, int max) const;
  void SetSelection(PdfDict* writableFieldDict, const int* indices, int count, int topIndex) const;
  // Opt read from a resolved array (anything else empties the options).
  void SetOptions(const PdfObject* optArray);
  // The option whose export value is the text, or -1.
  int FindOption(const wchar_t* text) const;

  // Options as the accessors count them: the strings over the kind, 0 when fewer.
  int GetOptionCount() const;
  const ByteString* GetOptionText(int k) const;
  const ByteString* GetOptionExportValue(int k) const;
  // The option string a state name stands for: plain options and a name that is a decimal
  // index below their count. Null for every other name; *outside set when the name is an
  // index past the options.
  const ByteString* OptionOfStateName(const char* name, bool* outside) const;
};
