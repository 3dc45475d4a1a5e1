// The windows of the subsystems above the core, put within the main window's reach.
#pragma once

namespace app {

void registerAllWindows();

}
