// The program's entry, its start (database file ready, connection open, schema in place)
// and its end (connection closed, file magic written back).
#pragma once
#include <QString>

namespace startup {

// The program's title: caption of the login window and of the main window.
QString programTitle();

struct StartResult {
    bool databaseReady = false;
    bool created = false; // a new database file was made
};

// The start half: runs when the login window is created. Problems are told in messages;
// the login window is shown in any case.
StartResult programStart();
// The end half: runs when the login window closes.
void programEnd();

// Asks for the program file to be started again once this run has ended and let go of
// the database and its lock (the main window's restart).
void restartWhenEnded();

// The whole program: single-instance checks, login window, message loop.
int runProgram(int argc, char **argv);

}
