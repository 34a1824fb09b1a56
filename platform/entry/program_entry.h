// The program's entry, which the layer runs on thread 1.
#pragma once

// Defined by the program.
int TavenoMain(int argc, char** argv);

namespace pl {

using ProgramEntry = int (*)(int, char**);

// Sets the layer up (backend from PLATFORM_BACKEND, desktop from PLATFORM_DESKTOP), replaces
// argv[0] with the absolute path of the executable, runs `entry` on thread 1 and ends the
// process with its result once the program's other threads have ended (at most 2 s later).
int RunProgram(ProgramEntry entry, int argc, char** argv);

}  // namespace pl
