// The program's entry.
int TavenoMain(int, char**) { return 0; }
