// What assistive tools read of a list grid: the table of its rows as Qt gives it, and beside
// the rows the footer as a one-row table of its own, its cells under the grid's column titles,
// so that a screen reader or a test tool walking the window from its top reaches each total;
// then whatever the grid shows among its rows (a row's detail panel with its own grid).
#pragma once

class ListGrid;
class QWidget;

namespace listgridaccessible {

// Puts the grid's and the footer's accessible interfaces in place (once per program).
void install();

}
