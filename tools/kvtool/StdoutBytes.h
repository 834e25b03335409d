#pragma once
// The tool's standard output carries its bytes unchanged on every system: the text a subcommand
// prints (copied text with its own CR LF line ends, PNG or PAM data) is the same in both builds.
void keepStdoutBytes();
