/*
 * Plans how a clicked link is opened and words a failure, without opening anything itself.
 * LinkAddressToOpen picks the address, PlanLinkOpening turns an address into an order of three
 * attempts, and LinkVerbCommandKey builds the registry path of a verb's command. LinkOpenErrorText
 * turns a result code into a message. The functions keep no state, so each can be called on its
 * own.
 */
#include "toolkit/controls/rules/LinkButtonRules.h"

#include <cwchar>
#include <cwctype>

#include "toolkit/foundation/rules/CommandRules.h"

namespace kv::toolkit {
namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  // This check keeps text[i] in range in the loop; an address shorter than the prefix, even an
  // empty one, simply does not match.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  return true;
}

}  // namespace

LinkOpenPlan PlanLinkOpening(std::wstring_view address, bool showErrors) {
  LinkOpenPlan plan;
  const bool web = StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"file://") ||
                   StartsWithNoCase(address, L"www.") || StartsWithNoCase(address, L"web.");
  if (web) {
    plan.order = {LinkOpenWay::kRegisteredBrowser, LinkOpenWay::kInternetShortcut,
                  LinkOpenWay::kShellExecute};
    plan.showErrors = showErrors;
  } else {
    plan.order = {LinkOpenWay::kInternetShortcut, LinkOpenWay::kShellExecute,
                  LinkOpenWay::kRegisteredBrowser};
    plan.showErrors = false;
  }
  return plan;
}

std::wstring LinkAddressToOpen(const std::wstring& linkAddress, const std::wstring& caption) {
  // Only the caption is trimmed; a link address that is not empty is returned as it stands, blanks
  // included.
  return linkAddress.empty() ? TrimBlanks(caption) : linkAddress;
}

const wchar_t* LinkVerbName(int verb) {
  switch (verb) {
    case 1:
      return L"edit";
    case 2:
      return L"print";
    default:
      return L"open";
  }
}

// For class "htmlfile" and verb 2 the result is "htmlfile\shell\print\command".
std::wstring LinkVerbCommandKey(std::wstring_view documentClass, int verb) {
  std::wstring key(documentClass);
  key += L"\\shell\\";
  key += LinkVerbName(verb);
  key += L"\\command";
  return key;
}

std::wstring LinkOpenErrorText(unsigned code) {
  const wchar_t* description = nullptr;
  switch (code) {
    case 0:
      description = L"OS is out of memory or resources.";
      break;
    case 2:
      description = L"File was not found.";
      break;
    case 3:
      description = L"Path was not found.";
      break;
    case 5:
      description = L"OS denied access to the file.";
      break;
    case 8:
      description = L"Not enough memory.";
      break;
    case 11:
      description = L"EXE file is invalid (must run on other platform or error in its image).";
      break;
    case 26:
      description = L"A sharing violation occurred.";
      break;
    case 27:
      description = L"The filename association is incomplete or invalid.";
      break;
    case 28:
      description = L"DDE transaction could not be completed due to request timed out.";
      break;
    case 29:
      description = L"DDE transaction failed.";
      break;
    case 30:
      description = L"DDE transaction was not completed due to other DDE transactions.";
      break;
    case 31:
      description = L"There is no application associated with the given filename extension.";
      break;
    case 32:
      description = L"DLL was not found.";
      break;
    default:
      break;
  }
  std::wstring text = L"Unable to open hyper link:\n";
  if (description) {
    text += description;
  } else {
    wchar_t buf[64];
    // The longest result, with an 11-character signed number and 8 hex digits, has 48 characters
    // and so fits buf. Code 1 gives "Unknown Error (1=0x1) occurred."
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"Unknown Error (%d=0x%X) occurred.", int(code), code);
    text += buf;
  }
  return text;
}

}  // namespace kv::toolkit
