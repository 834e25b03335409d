#pragma once
// The key of an image in the document's image cache: its object number x 256 + a variant
// (0..255) that tells the copies of one image apart.

// False, with no key, for an image without an object number (inline images, streams held
// directly) and for object numbers too large for a key: such images never use the cache, so
// that two different images can never share an entry.
bool imageKey(int objNum, int variant, int* key);
