#pragma once

// Kinds of cross-reference entries.
enum CrossRefEntryType {
  xrefEntryFree = 0,          // free, or not set by any section
  xrefEntryUncompressed = 1,  // at a byte offset of the file
  xrefEntryCompressed = 2     // inside an object stream
};

// Flag bits of an entry; the table stores 0 when it reads a file.
enum CrossRefEntryFlags {
  xrefFlagWriterUse = 1,
  xrefFlagWriterDeleted = 2,  // the writer deleted the object as read from the file
  xrefFlagWriterHeld = 4      // the writer layer holds the object
};

// Where one object lies.
struct CrossRefEntry {
  int offset;  // byte offset of the object's header relative to the data start; for a
               // compressed object the number of its object stream; -1 while unset
  int gen;     // generation; for a compressed object its index in the object stream
  int type;    // CrossRefEntryType
  int flags;   // CrossRefEntryFlags
  int writerData[2];
};
