// The engine's set-up and tear-down for the viewer: its folders, the settings made from a
// short configuration text, the base fonts, the receiver of its reports and the program's
// string table; and the conversions between the application's text and the engine's bytes.
#pragma once

#include <string>

#include "platform/mfc/base/CString.h"

class ByteString;

// Both answer 1. Every call sets the engine's temporary and base folders; the first one also
// makes the settings, which the last FreeEngineGlobals deletes.
int InitEngineGlobals(LPCWSTR baseFolder, HINSTANCE resourceLibrary);
int FreeEngineGlobals();
// The number of InitEngineGlobals calls not yet balanced.
int EngineUseCount();

// The engine's report receiver. Only internal errors reach the user: from whichever thread
// reports, the text goes to the user-interface thread and is shown there, one box at a time.
void EngineErrorCallback(void* context, int category, int position, const char* message);
// Shows the reports waiting for the user (the user-interface thread calls it).
void ShowPendingEngineReports();

// The text of a string-table entry (the language resource library first), empty when missing.
CString LoadResString(UINT id);
CString ByteStringToCString(const ByteString* text);
CString Utf8ToCString(const char* bytes);
std::string CStringToUtf8(LPCWSTR text);
// The module's file version as "%d,%d,%d,%d" into a buffer of at least 100 characters
// (the program itself when module is null); empty without a version block. Answers the length.
int GetModuleVersionString(HMODULE module, LPWSTR buffer);
// The same for a program file by its path.
int GetFileVersionString(LPCWSTR path, LPWSTR buffer);
// The folder of the running program, without a final backslash.
CString ProgramFolder();
