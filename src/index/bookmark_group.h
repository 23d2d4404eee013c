// The bookmark group: entries for the bookmarked sides, built in memory in
// the index's own record format and put in front of the stored index, so
// that the index list shows bookmarks and sections alike.
#pragma once

#include "platform/types.h"

#define BOOKMARK_GROUP_ID 0x8877
#define BOOKMARK_GROUP_FLAGS 0xC1  // shown, expanded, style key 1
#define BOOKMARK_ENTRY_FLAGS 0x81  // shown, style key 1
#define BOOKMARK_GROUP_HEADER 9    // id, flags, level, "jiyu" and its zero byte

// The stream to show: the bookmark group followed by the records of
// `entries` when the BookmarkList holds a bookmark, else `entries` itself.
// Takes `entries` (or none) over; a stream it does not return is freed.
BYTE* MergeBookmarkGroup(BYTE* entries);

// A new bookmark group for the stream, or none when it cannot be allocated
// or not even its header would leave the joined stream within bounds.
BYTE* BuildBookmarkGroup(const BYTE* entries);

// With no `out`, the size of the group for the stream without its end mark;
// with one, writes the group and its end mark there. Each bookmark that is
// an odd number from 1 to 219 with an entry in the stream takes that
// entry's title; the others are left out, and so is any bookmark that would
// take the group and the stream joined past MAX_ENTRY_STREAM. Returns 0 when
// not even the header fits.
unsigned WriteBookmarkGroup(const BYTE* entries, BYTE* out);
