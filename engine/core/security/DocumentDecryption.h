#pragma once

class CrossRefTable;
class SecurityHandler;

// How setting up a document's decryption ended.
enum DecryptionSetUp {
  decryptionNotNeeded,    // no encryption dictionary, or the identity crypt filter
  decryptionReady,        // authenticated; the table decrypts from now on
  decryptionUnsupported,  // no handler for the dictionary, or one that no password opens
  decryptionWrongPassword,
  decryptionCancelled  // the user cancelled the password prompt
};

// Sets up the decryption of a table that has just been read, as the engine document does
// when it opens a file: resolves the trailer's Encrypt; when it is a dictionary, creates the
// security handler for it and authenticates; on success hands the handler's state to the
// table. A given password is tried as the owner and the user password, and nothing else
// (the caller chose it); without one the empty password is tried, then the installed
// password prompt. *handler receives the handler, which the caller keeps as long as the
// document is open and deletes (null when there is none). After any result but the first
// two the document must not be opened.
DecryptionSetUp setUpDecryption(CrossRefTable* xref, const char* password, SecurityHandler** handler);

// Hands an authenticated handler's permissions, owner flag, file key, version, algorithm
// and metadata flag to a table (also to one rebuilt after the handler authenticated).
void applyDecryptionState(CrossRefTable* xref, SecurityHandler* handler);

// A short English text for a result, for tools and logs.
const char* decryptionSetUpText(DecryptionSetUp result);
