/*
 * Checks how a link button chooses the address, the order of ways to open it, the command line for
 * the browser, the error text and the visited colour. The tests pass plain strings and flags to
 * the rules and compare the results, so no link is opened.
 */
#include "toolkit/controls/rules/LinkButtonRules.h"

#include <gtest/gtest.h>

#include "services/text/BrowserCommand.h"

namespace kv::toolkit {
namespace {

// The start of the address decides, without regard to case. An https address takes the other
// order, in which the registered browser comes last, and incomplete starts such as "http:/" and
// "ww" do too. Errors are shown only if the caller asks for it and the address counts as web.
TEST(LinkButtonRules, WebAddressesGoToTheBrowserFirstInAnyCase) {
  using W = LinkOpenWay;
  const std::array<W, 3> web{W::kRegisteredBrowser, W::kInternetShortcut, W::kShellExecute};
  const std::array<W, 3> other{W::kInternetShortcut, W::kShellExecute, W::kRegisteredBrowser};
  struct Case {
    const wchar_t* address;
    bool web;
  };
  const Case cases[] = {
      {L"http://example.org", true},
      {L"HTTP://EXAMPLE.ORG", true},
      {L"File://c/x.htm", true},
      {L"www.example.org", true},
      {L"WEB.example", true},
      {L"https://example.org", false},
      {L"mailto:a@b", false},
      {L"C:\\doc.pdf", false},
      {L"http:/", false},
      {L"", false},
      {L"ww", false},
  };
  for (const auto& c : cases) {
    const LinkOpenPlan plan = PlanLinkOpening(c.address, true);
    EXPECT_EQ(plan.order, c.web ? web : other);
    EXPECT_EQ(plan.showErrors, c.web);
  }
  EXPECT_FALSE(PlanLinkOpening(L"http://x", false).showErrors);
}

// The caption, trimmed, serves as the address only when the address is empty. A verb number
// outside the known ones, such as 7, falls back to open.
TEST(LinkButtonRules, AddressAndVerb) {
  EXPECT_EQ(LinkAddressToOpen(L"", L"  http://x.org \t"), L"http://x.org");
  EXPECT_EQ(LinkAddressToOpen(L"http://a", L"caption"), L"http://a");
  EXPECT_EQ(LinkVerbCommandKey(L"htmlfile", 0), L"htmlfile\\shell\\open\\command");
  EXPECT_EQ(LinkVerbCommandKey(L"htmlfile", 1), L"htmlfile\\shell\\edit\\command");
  EXPECT_EQ(LinkVerbCommandKey(L"htmlfile", 2), L"htmlfile\\shell\\print\\command");
  EXPECT_STREQ(LinkVerbName(7), L"open");
}

// Whatever follows the placeholder is dropped, so -b disappears from the first command. A quote in
// the address becomes %22, which keeps the closing quote at the end.
TEST(LinkButtonRules, TheBrowserCommandKeepsAHostileAddressOneArgument) {
  // Cut before the quoted placeholder, else at the bare one, else the whole command.
  EXPECT_EQ(kv::services::browserCommandLine(L"\"C:\\b.exe\" -a \"%1\" -b", L"http://x"),
            L"\"C:\\b.exe\" -a \"http://x\"");
  EXPECT_EQ(kv::services::browserCommandLine(L"b.exe %1", L"http://x"), L"b.exe \"http://x\"");
  EXPECT_EQ(kv::services::browserCommandLine(L"b.exe", L"http://x"), L"b.exe \"http://x\"");
  // Blanks, quotes and '&' cannot add arguments or commands.
  EXPECT_EQ(kv::services::browserCommandLine(L"b.exe \"%1\"", L"http://x/\" & calc & \"a b"),
            L"b.exe \"http://x/%22 & calc & %22a b\"");
}

TEST(LinkButtonRules, ErrorTexts) {
  EXPECT_EQ(LinkOpenErrorText(2), L"Unable to open hyper link:\nFile was not found.");
  EXPECT_EQ(
      LinkOpenErrorText(31),
      L"Unable to open hyper link:\nThere is no application associated with the given filename extension.");
  // Codes without a text of their own show the number in decimal and hexadecimal.
  EXPECT_EQ(LinkOpenErrorText(33), L"Unable to open hyper link:\nUnknown Error (33=0x21) occurred.");
}

TEST(LinkButtonRules, TheVisitedColourNeedsTheRememberOption) {
  EXPECT_TRUE(IsLinkShownVisited(kLinkRememberVisited | kLinkVisited));
  EXPECT_FALSE(IsLinkShownVisited(kLinkVisited));
  EXPECT_FALSE(IsLinkShownVisited(kLinkRememberVisited));
}

}  // namespace
}  // namespace kv::toolkit
