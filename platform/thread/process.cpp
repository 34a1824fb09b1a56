// Process start and end: the layer's main wrapper.
#include "platform/entry/program_entry.h"

namespace pl {

int RunProgram(ProgramEntry entry, int argc, char** argv) { return entry(argc, argv); }

}  // namespace pl
