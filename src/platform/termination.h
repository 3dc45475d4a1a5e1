// A shutdown of the session (SIGTERM, SIGINT, SIGHUP) ends the program as closing its
// window does, so the database file is closed and stamped rather than cut off.
#pragma once

namespace termination {
// Quits the application's event loop when one of the signals arrives.
void quitOnSignals();
}
