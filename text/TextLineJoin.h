#pragma once
#include <cstdint>

class PageWord;

// How copied text continues from the last word P of one line to the first word W of the next
// line inside a paragraph.
enum class LineJoin {
  Break,       // keep the line break
  Join,        // run the lines on
  JoinDigits,  // run on after a number; undone unless the paragraph ends a sentence
};

LineJoin DecideLineJoin(const PageWord* p, const PageWord* w);
// Clears P's line break and decides whether a space follows it. lineWords and lineChars count
// W's line.
void JoinLineToNext(PageWord* p, const PageWord* w, int lineWords, int lineChars);
// Does the word end a sentence (a full stop that is no abbreviation, '!', '?', ...)?
bool EndsSentence(const PageWord* w);
