#pragma once
// What the file system the game's files live on can do, and where the
// program itself is in it.

#include <filesystem>

namespace host {

// Desktop: the running program's file (/proc/self/exe), else `argv0` made
// absolute. Browser: /busgame, at the root of the package's files (its
// assets in /assets), as there is no program file.
std::filesystem::path executablePath(const char* argv0);

// Desktop: files are shared with other processes (another copy of the game
// may have the same store open), through shared memory maps and POSIX
// record locks. Browser: each tab has its own copy of the files in memory
// (MEMFS, the saves' folder synced to IndexedDB), with no shared memory and
// no other process; the page makes sure one tab owns the saves.
bool filesSharedWithOtherProcesses();

}  // namespace host
