// The program takes no arguments: everything it needs lives beside it.
#include "app/windows.h"
#include "core/startup.h"

int main(int argc, char **argv)
{
    app::registerAllWindows();
    return startup::runProgram(argc, argv);
}
