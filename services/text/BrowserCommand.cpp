/*
 * Turns a registered open command and an address into one command line, with the address as the
 * last, quoted argument.
 */
#include "services/text/BrowserCommand.h"

namespace kv::services {

std::wstring browserCommandLine(std::wstring_view openCommand, std::wstring_view address)
{
    std::wstring command(openCommand);
    // The quoted placeholder is tried first so that its opening quote is removed too.
    size_t cut = command.find(L"\"%1\"");
    if (cut == std::wstring::npos)
        cut = command.find(L"%1");
    // Everything from the placeholder on is dropped, later arguments included: app.exe -u "%1" -x
    // keeps only app.exe -u. Without a placeholder the whole command stays.
    if (cut != std::wstring::npos)
        command.erase(cut);
    while (!command.empty() && command.back() == L' ')
        command.pop_back();
    command += L" \"";
    for (wchar_t c : address) {
        // A raw quote would end the argument early, so it is written in its percent-encoded form.
        if (c == L'"')
            command += L"%22";
        else
            command += c;
    }
    // Backslashes before the closing quote would escape it in the program's argument parse.
    for (size_t i = address.size(); i > 0 && address[i - 1] == L'\\'; --i)
        command += L'\\';
    command += L'"';
    return command;
}

}  // namespace kv::services
