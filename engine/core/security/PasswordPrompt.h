#pragma once

class SecurityHandler;

// The application's document-password dialog as the engine sees it. The application installs
// its dialog once before documents open; tests install doubles. With none installed every
// prompt counts as cancelled, so a document that needs a password does not open.
class PasswordPrompt {
public:
  // The size of the password buffer: at most 127 bytes of password and a NUL.
  static const int bufferSize = 128;

  virtual ~PasswordPrompt() = default;

  // Asks for the password of the handler's document. On OK writes the typed password in the
  // system's ANSI code page (at most 127 bytes, then a NUL) into buffer and answers true; on
  // cancel answers false and leaves buffer unchanged.
  virtual bool promptDocumentPassword(char* buffer, SecurityHandler* handler) = 0;

  // Makes prompt the one the engine asks (null: none); the caller keeps it alive while it is
  // installed. Answers the one installed before.
  static PasswordPrompt* install(PasswordPrompt* prompt);
  static PasswordPrompt* installed();
};

// Asks the installed prompt for a password into buffer (PasswordPrompt::bufferSize bytes);
// false when none is installed or the user cancelled. A true answer always leaves a
// NUL-terminated text of at most 127 bytes in buffer.
bool PromptDocumentPassword(char* buffer, SecurityHandler* handler);
