// The main window's page control: a tab widget whose tab row shows only the pages whose
// tabs are visible (the working pages are reached through the toolbar, the menus and the
// navigation page), with the navigation tab's long hint lines elided.
#pragma once
#include <QTabWidget>

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
};
