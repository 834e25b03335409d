/*
 * Checks how the viewer's arguments become a CommandLineValues record. A table pairs argument
 * lists with checks: parse() puts a program path in front, hands the list to
 * parseViewerCommandLine, and the row's check looks at the fields that row is about. Two further
 * tests follow one mixed command line and the launcher argument, and the last calls the quote and
 * skin folder helpers directly. The parse results are separate values, so rows can be added or
 * reordered freely.
 */
#include "app/CommandLineRules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv::app;

namespace {

// The check is a std::function so that the rows' generic lambdas, each of a different type, fit
// one array; their auto& binds to a const CommandLineValues.
struct Case {
  const char* what;
  std::vector<std::wstring> args;  // without the program
  std::function<void(const CommandLineValues&)> check;
};

// Takes the list by value because it inserts the program path at index 0. A row's first argument
// is therefore argument 1 for the parser.
CommandLineValues parse(std::vector<std::wstring> args) {
  args.insert(args.begin(), L"C:\\Kaviro\\Kaviro.exe");
  return parseViewerCommandLine(args);
}

}  // namespace

// One row per switch of the four passes and of the class library's parse, and the edge cases.
TEST(CommandLineRules, EverySwitch) {
  // Where one switch has several rows, they mark its edges. /cookie: reads 4142 as the pairs 41
  // and 42, giving AB, and drops the unpaired fifth digit of 41424, while a value with '=' or a
  // non-hexadecimal character stays as typed.
  const Case cases[] = {
      {"/single in any case, the handle is closed by start-up",
       {L"/SiNgLe"},
       [](auto& v) {
         EXPECT_TRUE(v.singleInstanceMode);
         EXPECT_EQ(v.launcherArgument, L"");
       }},
      {"/setdefaultviewer as a prefix",
       {L"/setdefaultviewerX"},
       [](auto& v) { EXPECT_TRUE(v.setDefaultViewer); }},
      {"/setdefaultviewer is lower-cased before the match",
       {L"/SetDefaultViewer"},
       [](auto& v) { EXPECT_TRUE(v.setDefaultViewer); }},
      {"after the launcher argument nothing is lower-cased",
       {kLauncherArgument, L"/SetDefaultViewer"},
       [](auto& v) {
         // The capitals survive behind the launcher argument, so the lower-case match misses and
         // the flag stays false.
         EXPECT_FALSE(v.setDefaultViewer);
         EXPECT_EQ(v.launcherArgument, kLauncherArgument);
       }},
      {"argument 4 is the launch mode, switches counted",
       {L"a", L"b", L"c", L"/PAGE:2"},
       [](auto& v) {
         // With the program at index 0, /PAGE:2 is argument 4. It is used twice: whole and
         // lower-cased as the launch mode, and as a switch that sets the page.
         EXPECT_EQ(v.launchMode, L"/page:2");
         EXPECT_EQ(v.startPage, 2);
       }},
      {"/lang: lower-cased", {L"/lang:KOR"}, [](auto& v) { EXPECT_EQ(v.languageOverride, L"kor"); }},
      {"an empty /lang: keeps the registry's",
       {L"/lang:"},
       [](auto& v) { EXPECT_EQ(v.languageOverride, L""); }},
      {"/dirskin: trimmed, slashes turned",
       {L"/dirskin:\"C:/Skins/Blue/\""},
       [](auto& v) {
         EXPECT_TRUE(v.hasSkinFolder);
         EXPECT_EQ(v.skinFolder, L"c:\\skins\\blue");
       }},
      {"an empty /dirskin: empties the skin folder",
       {L"/dirskin:"},
       [](auto& v) {
         // The flag tells an empty value from an absent switch, since the folder string is empty
         // in both cases.
         EXPECT_TRUE(v.hasSkinFolder);
         EXPECT_EQ(v.skinFolder, L"");
       }},
      {"/pageface:",
       {L"/pageface:3"},
       [](auto& v) {
         EXPECT_TRUE(v.hasPageFace);
         EXPECT_EQ(v.pageFace, 3);
       }},
      {"/setdefaulttavroviewer",
       {L"/SETDEFAULTTAVROVIEWER"},
       [](auto& v) { EXPECT_TRUE(v.setDefaultTavroViewer); }},
      {"/s:", {L"/s:Photosynthesis"}, [](auto& v) { EXPECT_EQ(v.initialSearchText, L"Photosynthesis"); }},
      {"/page: not a number", {L"/page:x"}, [](auto& v) { EXPECT_EQ(v.startPage, 0); }},
      {"/URL: in capitals keeps the value's case",
       {L"/URL:http://Host/Book.pdf"},
       [](auto& v) { EXPECT_EQ(v.pendingDocument, L"http://Host/Book.pdf"); }},
      {"/url_enc:",
       {L"/no_temp_doc", L"/url_enc:\"https://h/a.pdf\""},
       [](auto& v) {
         EXPECT_EQ(v.pendingDocument, L"https://h/a.pdf");
         // /no_temp_doc alone gives 3; the later /url_enc: replaces that with 2, the value
         // /enc_temp also gives.
         EXPECT_EQ(v.tempDocumentMode, 2);
       }},
      {"/no_temp_doc then /enc_temp",
       {L"/no_temp_doc", L"/enc_temp"},
       [](auto& v) { EXPECT_EQ(v.tempDocumentMode, 2); }},
      {"/no_temp_doc", {L"/enc_temp", L"/NO_TEMP_DOC"}, [](auto& v) { EXPECT_EQ(v.tempDocumentMode, 3); }},
      {"/fast_open", {L"/fast_open"}, [](auto& v) { EXPECT_EQ(v.fastOpenMode, 1); }},
      {"/fast_open_all", {L"/fast_open_all"}, [](auto& v) { EXPECT_EQ(v.fastOpenMode, 2); }},
      {"/fast_open_allx does nothing", {L"/fast_open_allx"}, [](auto& v) { EXPECT_EQ(v.fastOpenMode, 0); }},
      {"/cookie: hexadecimal", {L"/cookie:4142"}, [](auto& v) { EXPECT_EQ(v.cookie, L"AB"); }},
      {"/cookie: odd digits lose the last", {L"/cookie:41424"}, [](auto& v) { EXPECT_EQ(v.cookie, L"AB"); }},
      {"/cookie: with '=' as it is", {L"/cookie:a=b"}, [](auto& v) { EXPECT_EQ(v.cookie, L"a=b"); }},
      {"/cookie: not all hexadecimal as it is",
       {L"/cookie:41zz"},
       [](auto& v) { EXPECT_EQ(v.cookie, L"41zz"); }},
      {"/keys1: /keys2: on a URL with a query",
       {L"/url:http://h/b.pdf?x=1", L"/keys1:K1", L"/keys2:K2"},
       [](auto& v) { EXPECT_EQ(v.pendingDocument, L"http://h/b.pdf?x=1&keys1=K1&keys2=K2"); }},
      {"/keys2: alone on a URL without a query",
       {L"https://h/b.pdf", L"/keys2:K2"},
       [](auto& v) { EXPECT_EQ(v.pendingDocument, L"https://h/b.pdf?keys1=&keys2=K2"); }},
      {"keys are not added to a local path",
       {L"book.pdf", L"/keys1:K1"},
       [](auto& v) { EXPECT_EQ(v.pendingDocument, L"book.pdf"); }},
      {"/title:", {L"/title:\"Lesson 1\""}, [](auto& v) { EXPECT_EQ(v.documentTitle, L"Lesson 1"); }},
      {"/register ends the walk",
       {L"/title:A", L"/register", L"/title:B"},
       [](auto& v) {
         EXPECT_TRUE(v.registerOnly);
         // Switches before /register keep their effect; /title:B comes after it and is never
         // applied.
         EXPECT_EQ(v.documentTitle, L"A");
       }},
      {"/registerx is no /register", {L"/registerx"}, [](auto& v) { EXPECT_FALSE(v.registerOnly); }},
      {"/print", {L"/print"}, [](auto& v) { EXPECT_TRUE(v.printOnOpen); }},
      {"/prnnotifyee:", {L"/prnnotifyee:65538"}, [](auto& v) { EXPECT_EQ(v.printNotifyWindow, 65538); }},
      {"/devmode:", {L"/devmode:0A0B"}, [](auto& v) { EXPECT_EQ(v.printerDevMode, L"0A0B"); }},
      {"/openmem", {L"/openmem"}, [](auto& v) { EXPECT_TRUE(v.openInMemory); }},
      {"panel switches",
       {L"/show_outline", L"/show_bookmark:0", L"/show_pagethumb:2", L"/SHOW_SEARCH:\"3\""},
       [](auto& v) {
         // A bare switch counts as 1, otherwise the number after the colon is taken, with or
         // without quotes. -1 marks a panel no switch named, which differs from an explicit 0.
         EXPECT_EQ(v.panelRequest[kPanelOutline], 1);
         EXPECT_EQ(v.panelRequest[kPanelBookmark], 0);
         EXPECT_EQ(v.panelRequest[kPanelPageThumb], 2);
         EXPECT_EQ(v.panelRequest[kPanelSearch], 3);
         EXPECT_EQ(v.panelRequest[kPanelAnnotation], -1);
       }},
      {"unknown switches are ignored",
       {L"/whatever:1", L"-x"},
       [](auto& v) {
         EXPECT_EQ(v.pendingDocument, L"");
         EXPECT_EQ(v.shellCommand, kShellNew);
       }},
      {"/p prints the file",
       {L"/p", L"a.pdf"},
       [](auto& v) {
         // Under /p the path goes to fileName and pendingDocument stays empty, the reverse of a
         // plain path.
         EXPECT_EQ(v.shellCommand, kShellPrint);
         EXPECT_EQ(v.fileName, L"a.pdf");
         EXPECT_EQ(v.pendingDocument, L"");
       }},
      {"/pt prints to a printer",
       {L"/pt", L"a.pdf", L"Printer", L"Driver", L"Port"},
       [](auto& v) {
         EXPECT_EQ(v.shellCommand, kShellPrintTo);
         EXPECT_EQ(v.fileName, L"a.pdf");
         EXPECT_EQ(v.printerName, L"Printer");
         EXPECT_EQ(v.driverName, L"Driver");
         EXPECT_EQ(v.portName, L"Port");
       }},
      {"a URL wins over a document path",
       {L"C:\\a.pdf", L"/url:http://h/b.pdf"},
       [](auto& v) {
         // The URL wins although the path comes first, and the path is not kept in fileName
         // either.
         EXPECT_EQ(v.pendingDocument, L"http://h/b.pdf");
         EXPECT_EQ(v.shellCommand, kShellNew);
         EXPECT_EQ(v.fileName, L"");
       }},
      {"a URL turns /p into new",
       {L"/p", L"https://h/b.pdf"},
       [](auto& v) {
         EXPECT_EQ(v.pendingDocument, L"https://h/b.pdf");
         EXPECT_EQ(v.shellCommand, kShellNew);
       }},
      {"/dde becomes new", {L"/dde"}, [](auto& v) { EXPECT_EQ(v.shellCommand, kShellNew); }},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT checks do not stop the loop, so later rows still
    // run.
    SCOPED_TRACE(c.what);
    c.check(parse(c.args));
  }
}

TEST(CommandLineRules, PositionalExample) {
  const CommandLineValues v = parse({L"Doc.pdf", L"/page:3", L"/title:Lesson"});
  // One argument fills two fields: lower-cased here, and with its own capitals in pendingDocument
  // below.
  EXPECT_EQ(v.launcherArgument, L"doc.pdf");
  EXPECT_EQ(v.startPage, 3);
  EXPECT_EQ(v.documentTitle, L"Lesson");
  EXPECT_EQ(v.pendingDocument, L"Doc.pdf");
  EXPECT_EQ(v.shellCommand, kShellNew);
  EXPECT_EQ(v.fileName, L"");
}

TEST(CommandLineRules, LauncherArgumentStopsEverything) {
  const CommandLineValues v = parse({kLauncherArgument, L"/page:3", L"x.pdf"});
  EXPECT_EQ(v.launcherArgument, kLauncherArgument);
  // Both arguments after the launcher argument are passed over, so the page stays 0 and no
  // document is pending.
  EXPECT_EQ(v.startPage, 0);
  EXPECT_EQ(v.pendingDocument, L"");
}

TEST(CommandLineRules, QuotesAndSkinFolders) {
  // Whole runs of quotes go from both ends, while the one between a and b stays; a string of
  // nothing but quotes becomes empty.
  EXPECT_EQ(stripQuotes(L"\"\"a\"b\"\""), L"a\"b");
  EXPECT_EQ(stripQuotes(L"\"\"\""), L"");
  // The mixed tail of slash, line break, space and backslash is cut as one run. The capitals stay,
  // so the lower-casing seen with /dirskin: is not done by this helper.
  EXPECT_EQ(normalizeSkinFolder(L"C:/a/b/\r\n \\"), L"C:\\a\\b");
}
