#pragma once

// Glyph name to code: an open-addressing hash table kept at most half full. It backs the
// settings' name-to-Unicode table and the MacRoman reverse map.
class GlyphNameTable {
public:
  GlyphNameTable();
  ~GlyphNameTable();
  GlyphNameTable(const GlyphNameTable&) = delete;
  GlyphNameTable& operator=(const GlyphNameTable&) = delete;

  // Stores the code under the name (copied); a known name gets the new code.
  void add(const char* name, int code);
  // The code of the name, 0 when it is unknown.
  int lookup(const char* name) const;

  int getCapacity() const { return capacity; }
  // Adds made so far, replacements of known names included (this drives the growth).
  int getCount() const { return count; }

  // h = h * 17 + byte over the name's bytes, unsigned 32-bit.
  static unsigned hash(const char* name);

private:
  struct Slot {
    char* name;  // null: empty
    int code;
  };

  Slot* slots;
  int capacity;
  int count;

  void grow();
};
