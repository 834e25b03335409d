// What the action executor decides from the texts a document gives it, without the book: the
// paths of remote go-to and launch targets, the viewer's command line for a target, how a web
// address is opened, and the rate command of a media script. Texts are UTF-16.
#pragma once

#include <string>

// The folder of a path, with "/" turned into "\", up to and including its last "\" (empty
// when it has none).
std::u16string FolderOf(const std::u16string& path);
// A remote go-to's target: the document's folder and the file name, "/" turned into "\".
std::u16string RemoteTargetPath(const std::u16string& documentPath, const std::u16string& fileName);
// A launch's target beside the base path; a file name that starts with "/" is taken from the
// base path's drive (its first two characters).
std::u16string LaunchTargetPath(const std::u16string& basePath, const std::u16string& fileName);
// Whether the name ends in ".pdf", case left aside.
bool EndsWithPdf(const std::u16string& name);
// The viewer's parameters for a target: "\"path\" /page:N", or the path alone for a negative
// page. False for a path that holds a double quote, which would end the quoted argument and
// let the document add arguments of its own.
bool ViewerParameters(const std::u16string& path, int page, std::u16string* out);

// How a web address is opened: web and mail addresses straight away, anything else (files,
// programs, unknown schemes) only after the user agreed as for a launch.
enum UriRoute { kUriNothing, kUriOpen, kUriAskFirst };
UriRoute RouteForUri(const std::u16string& uri);

// The rendition operation of a media script "Tavro_MediaSetRate(N...": 5 slower (N < 100),
// 6 normal (100), 7 faster (N > 100); 0 for another script. N is read up to its first
// non-digit, saturating instead of overflowing.
int MediaRateOperation(const std::string& script);
