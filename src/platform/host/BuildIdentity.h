#pragma once
// What tells this build of the game from every other: the part of the
// generated-content cache's keys (AssetCache) that makes a new build make
// its content again.
//
// Desktop: the program's GNU build id (the linker's hash of the program).
// Browser: the game's version and the moment this file was compiled (a
// WebAssembly module has no build id). The browser's cache lives in memory
// for one page load, so a stale file cannot meet a newer build there; the
// stamp keeps that true should the cache ever be kept longer.

#include <string>

namespace host {

// Empty when the build has none (the cache then stays off).
const std::string& buildIdentity();

}  // namespace host
