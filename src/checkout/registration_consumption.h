// Puts the member consumption window within the main window's reach, and its recharge
// completion within the member operations' reach.
#pragma once

namespace checkout {

// Registers "SBHYXfClick" (toolbar, menus and navigation button "会员消费", also the start
// of an operator who may sell but not purchase) and the completion of a new member's first
// recharge (booked, confirmed, printed and followed by the drawer on the consumption
// window's instance, made unseen when needed). Call once before the main window is made.
void registerConsumptionWindows();

}
