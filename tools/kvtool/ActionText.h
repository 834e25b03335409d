#pragma once
// Actions and destinations as one line of text for the tool's listings.
#include <string>

class LinkAction;
class LinkDest;
class PdfDocument;

// "page N /Kind values" (null for a value the destination leaves unchanged).
std::string describeDest(PdfDocument* doc, const LinkDest* dest);
// "goto page ..." / "goto name X = page ..." / "uri TEXT" / "launch FILE" / "named NAME" /
// "rendition op N" / ... ; "none" for a null action.
std::string describeAction(PdfDocument* doc, LinkAction* action);
