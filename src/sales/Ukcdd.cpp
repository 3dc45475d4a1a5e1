// The wait box "提醒" shown while a long report is worked out.
#include "sales/Ukcdd.h"

#include "ui_Ukcdd.h"

#include "widgets/instances.h"

#include <QApplication>
#include <QScreen>

TFrmKCDD::TFrmKCDD(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TFrmKCDD>())
{
    ui->setupUi(this);
}

TFrmKCDD::~TFrmKCDD() = default;

void TFrmKCDD::around(const std::function<void()> &work)
{
    TFrmKCDD &box = instances::get<TFrmKCDD>();
    if (QWidget *main = QApplication::activeWindow()) {
        // Half the box's size is taken off the window's centre: a centre of (500, 400) and a box
        // of 300 by 100 give (350, 350). Without an active window the box isn't moved.
        const QRect area = main->window()->frameGeometry();
        box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.show();
    box.raise();
    // Painting is forced now, as work blocks the event loop. User input is held back so that no
    // click starts something else first.
    box.repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    struct Hide {
        TFrmKCDD &box;
        ~Hide() { box.hide(); }
    } hide{box};
    work();
}
