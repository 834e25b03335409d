#pragma once

// Glyph name to code: an open-addressing hash table kept at most half full. It backs the
// names the settings' configuration maps to Unicode (over the built-in names, whose table the
// generator lays out: GlyphNameList.h) and the MacRoman reverse map.
class GlyphNameTable {
public:
  GlyphNameTable();
  ~GlyphNameTable();
  GlyphNameTable(const GlyphNameTable&) = delete;
  GlyphNameTable& operator=(const GlyphNameTable&) = delete;

  // Stores the code under the name (copied); a known name gets the new code.
  void add(const char* name, int code);
  // The same for a name that outlives the table (the built-in lists' literals): it is not
  // copied. Every process fills the table with several thousand of them at start.
  void addStatic(const char* name, int code);
  // Grows the table once so that n more adds make it grow no further.
  void reserve(int n);
  // The code of the name, 0 when it is unknown.
  int lookup(const char* name) const;
  // Whether the name is known, its code in code.
  bool find(const char* name, int* code) const;

  int getCapacity() const { return capacity; }
  // Adds made so far, replacements of known names included (this drives the growth).
  int getCount() const { return count; }

  // h = h * 17 + byte over the name's bytes, unsigned 32-bit.
  static unsigned hash(const char* name);

private:
  struct Slot {
    const char* name;  // null: empty
    int code;
    bool owned;  // name was copied by add and is freed with the table
  };

  Slot* slots;
  int capacity;
  int count;

  void put(const char* name, int code, bool copy);
  void rehash(int newCapacity);
};
