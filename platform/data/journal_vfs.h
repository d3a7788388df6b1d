// A file system layer for SQLite that gathers the writes of a rollback journal into larger ones.
//
// A transaction that rewrites a whole file (compaction in place, a restore through the online
// backup) puts every old page into the journal as three small writes: the page number, the page
// and its checksum. For a file of 100 MB that is some 75,000 system calls, a large part of the
// run. This layer collects appends to the journal in a buffer of its own and hands them on in
// pieces of 64 KB. It also asks the disk to start writing the journal and the file every few
// megabytes, so that the syncs at the commit find most of the work done.
//
// Nothing of the journal's safety changes:
// - the buffer goes to the journal before the journal is synced, read, sized, truncated or
//   closed, and before any write to or truncation of its data file, so the data file is never
//   changed before the old pages it overwrites are in the journal;
// - only appends past the journal's end wait in the buffer: a write into what the journal
//   already holds (its header, which commits or resets it) goes straight through, so that the
//   engine learns of a failing commit at once, as it would without this layer.
#pragma once

namespace platform::detail {

// The layer's registered name, for sqlite3_open_v2. It lies over the process's default layer.
const char* bufferedJournalVfs();

} // namespace platform::detail
