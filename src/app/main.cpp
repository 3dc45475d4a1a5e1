// The program takes no arguments: everything it needs lives beside it.
#include "core/startup.h"

int main(int argc, char **argv) { return startup::runProgram(argc, argv); }
