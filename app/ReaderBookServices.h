// What the program gives every book: the managers whose subsystems exist so far. The book sees
// them through the factory of book/BookManagers.h; today that is the annotation editor and manager,
// the progress windows, the skin's files and the reader of a document's talk declaration, and the managers
// still to come answer null, which the book runs without.
#pragma once

#include "book/BookManagers.h"

class ReaderBookManagerFactory : public BookManagerFactory {
public:
  // The editor of the document's annotation dictionaries, which the book binds on every open.
  BookAnnotEditor* CreateAnnotEditor() override;
  // The manager of the book's annotations (annotations/CTavroAnnotManager.h).
  BookAnnotManager* CreateAnnotManager() override;
  BookUiServices* GetUiServices() override;
  // The talk client of every book: its local talker's "nm" becomes the book's author name.
  BookTalkClient* CreateTalkClient() override;
  // What an open document declares for talk (talk/TalkDeclarationReader.h).
  CTalkDeclarationReader* GetTalkDeclarationReader() override;
  // The form-field model over that editor.
  CFormFieldModel* CreateFormModel() override;
  CTestManager* CreateTestManager(CPDFBook* book, BookAnnotEditor* editor, CFormFieldModel* model) override;
  // The media subsystem's player manager.
  BookMediaPlayers* GetMediaPlayers() override;
};

// The program's factory (one per process); the application installs it before its first book.
ReaderBookManagerFactory* GetReaderBookManagerFactory();
