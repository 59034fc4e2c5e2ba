#pragma once
// The game's executable: command line, window or headless run, the loop.

namespace app {
int run(int argc, char** argv);
}
