// The program's entry, its start (database file ready, connection open, schema in place)
// and its end (connection closed, file magic written back).
#pragma once
#include <QString>
#include <functional>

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
// Work on the shop's records that runs at every start once the database is open and up to
// date, under the start's progress window, before the login (the subsystems above the core
// register theirs before the program runs, as src/app does): bills whose edit a previous run
// left unfinished are put back, for one. A step that fails is logged and the start goes on.
using StartStep = std::function<void()>;
// Registers the step under its name; a name registered again replaces its step.
void addStartStep(const QString &name, StartStep step);
// Runs the registered steps in the order they were registered (the start does).
void runStartSteps();
// Forgets every step (tests).
void clearStartSteps();

// The end half: runs when the login window closes.
void programEnd();

// Asks for the program file to be started again once this run has ended and let go of
// the database and its lock (the main window's restart).
void restartWhenEnded();

// The whole program: single-instance checks, login window, message loop.
int runProgram(int argc, char **argv);

}
