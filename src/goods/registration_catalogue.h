// Puts the goods catalogue and the people page within the main window's reach.
#pragma once

namespace goods {

// Registers the openers of the goods catalogue ("SBSPglClick"), the supplier and partner
// lists ("MenuItem6Click", "MenuwldwClick" and their page-button twins) and the people page
// (spSkinTabSheet7). Call once before the main window is made.
void registerCatalogueWindows();

}
