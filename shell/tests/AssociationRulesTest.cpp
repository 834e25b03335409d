#include "shell/AssociationRules.h"

#include <gtest/gtest.h>

using namespace kv::app;

TEST(AssociationRules, IconAndOpenCommand) {
  EXPECT_EQ(associationOpenCommand(L"C:\\PROGRA~1\\VIEWER\\VIEWER.EXE"),
            L"C:\\PROGRA~1\\VIEWER\\VIEWER.EXE \"%1\"");
  EXPECT_EQ(associationIconText(L"C:\\PROGRA~1\\VIEWER\\VIEWER.EXE"), L"C:\\PROGRA~1\\VIEWER\\VIEWER.EXE,1");
  // A path without a short form that holds spaces is quoted.
  EXPECT_EQ(associationOpenCommand(L"D:\\My Books\\Kaviro.exe"), L"\"D:\\My Books\\Kaviro.exe\" \"%1\"");
  EXPECT_EQ(associationIconText(L"D:\\My Books\\Kaviro.exe"), L"\"D:\\My Books\\Kaviro.exe\",1");
  EXPECT_EQ(associationProgramName(L"C:\\A\\KAVIRO.EXE", L"TavroEditor.exe"), L"KAVIRO.EXE");
  EXPECT_EQ(associationProgramName(L"KAVIRO.EXE", L"TavroEditor.exe"), L"TavroEditor.exe");
}

TEST(AssociationRules, OpenWithLetter) {
  std::map<wchar_t, std::wstring> values{{L'a', L"x.exe"}, {L'b', L"y.exe"}, {L'c', L"z.exe"}};
  OpenWithLetter l = chooseOpenWithLetter(values, L"TavroEditor.exe", L"KAVIRO.EXE");
  EXPECT_EQ(l.letter, L'd');
  EXPECT_TRUE(l.write);
  // Its own entry (either name) is found again and not rewritten.
  values[L'q'] = L"KAVIRO.EXE";
  l = chooseOpenWithLetter(values, L"TavroEditor.exe", L"KAVIRO.EXE");
  EXPECT_EQ(l.letter, L'q');
  EXPECT_FALSE(l.write);
  // A gap after the last used letter; an empty list.
  EXPECT_EQ(chooseOpenWithLetter({{L'a', L"x"}, {L'm', L"y"}}, L"T", L"K").letter, L'n');
  EXPECT_EQ(chooseOpenWithLetter({}, L"T", L"K").letter, L'a');
  // Every letter taken by others: a is overwritten.
  std::map<wchar_t, std::wstring> full;
  for (wchar_t c = L'a'; c <= L'z'; ++c) full[c] = L"other.exe";
  l = chooseOpenWithLetter(full, L"T", L"K");
  EXPECT_EQ(l.letter, L'a');
  EXPECT_TRUE(l.write);
}

TEST(AssociationRules, MruList) {
  EXPECT_EQ(moveToFrontOfMruList(L'd', L"cba"), L"dcba");
  EXPECT_EQ(moveToFrontOfMruList(L'b', L"cbab"), L"bca");
  EXPECT_EQ(moveToFrontOfMruList(L'a', L""), L"a");
}
