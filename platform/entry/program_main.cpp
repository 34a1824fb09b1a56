// The process entry: the layer owns main() and runs the program's entry on thread 1.
#include "platform/entry/program_entry.h"

int main(int argc, char** argv) { return pl::RunProgram(TavenoMain, argc, argv); }
