// The left-hand button panel of every statistics page: the monthly, daily, staff and member
// sales statistics and the member and supplier debt statistics, each run as the main
// window's entry of the same name.
#pragma once
#include <QWidget>

class TFrm_shopmanage;

class StatisticsButtons : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsButtons(QWidget *parent = nullptr);
    // The main window whose entries the buttons run; a button without an opener is disabled.
    void attach(TFrm_shopmanage &main);
};
