// Tests only: ends the process with SIGKILL just after a chosen statement, so that crash tests pick
// the point where a process dies in the middle of its work.
#pragma once

struct sqlite3;

namespace platform::testhooks {

// Ends the process with SIGKILL just after its k-th statement that writes (read-only statements and
// transaction control do not count), counted over every connection opened from then on; 0 turns
// it off. Off unless a test sets it here, or through the environment variable
// TALLEX_KILL_AFTER_STATEMENT of a process it starts (read when the first connection opens).
void setKillAfterStatement(int k);
// How many counted statements ran since the hook was set.
int countedStatements();

// Ends the process with SIGKILL at a named point of a long operation when the environment variable
// TALLEX_KILL_AT holds that name (crash tests of the compaction and the file moves); raises
// error 75 there when TALLEX_FAIL_AT holds it (a failure at that point).
void killPoint(const char* name);
// True when TALLEX_KILL_AT names this point (for points reached from inside the engine).
bool killPointChosen(const char* name);

// Every new connection of the data layer passes through here.
void watchConnection(sqlite3* db);

} // namespace platform::testhooks
