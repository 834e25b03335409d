#pragma once
// Documents whose objects cost a reader far more than their files: one object of an object
// stream inflates to a huge array, a huge dictionary, many small dictionaries or deep nesting,
// or one object stream holds a great many objects. The rest of the document is ordinary and
// reaches the bomb from every road that walks objects: the page (/PieceInfo), the outline
// (an item's /Next), the named destinations (a /Kids entry) and the form (a field's /Kids).
#include <string>

enum class ObjectBomb { hugeArray, hugeDict, manySmall, deepNesting, manyObjects };

// The bomb's object number; 0 for manyObjects, whose objects are numbered from
// hostileFirstMember on and reached by nothing.
const int hostileBombNum = 20;
const int hostileFirstMember = 100;

// The decoded text of the bomb object at scale n (items, entries, levels or objects).
std::string objectBombText(ObjectBomb kind, int n);

// The whole file: a one-page document whose object stream (Flate) holds the bomb, listed by a
// cross-reference stream. The page draws a blue square; its outline item, named destination
// "a" and field "f" are ordinary.
std::string hostileObjectFile(ObjectBomb kind, int n);

// The kinds with a name each, for tables of cases.
struct ObjectBombCase {
  ObjectBomb kind;
  const char* name;
};
extern const ObjectBombCase objectBombCases[5];
