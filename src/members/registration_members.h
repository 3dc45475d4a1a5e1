// Puts the member management window within the main window's reach.
#pragma once

namespace members {

// Registers the openers of member management: the toolbar and navigation button "会员管理"
// ("SBHYGLClick") and the people menu's "客户/会员管理" ("SBKhglClick"). Call once before
// the main window is made.
void registerMemberWindows();

}
