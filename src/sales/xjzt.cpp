// "数据盘点新建账套": the new accounting period, run by the super user after the password.
#include "sales/xjzt.h"

#include "ui_xjzt.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "sales/Upassword.h"
#include "sales/newperiod.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"
#include "widgets/workhold.h"

#include <QApplication>
#include <QFileInfo>

// Button_in runs the whole job and closes the dialog only through accept() after success;
// spSkinButton2 closes it as rejected.
TFrmxjzt::TFrmxjzt(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmxjzt>())
{
    ui->setupUi(this);
    connect(ui->Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where ui_xjzt.h makes Ui::TFrmxjzt a complete type: the unique_ptr must see it
// whole to delete it, and the header only declares it.
TFrmxjzt::~TFrmxjzt() = default;

// The order matters: rights and password first, then the stock is read, then the copy is written,
// and only then is the history replaced. An exception from openingStock() or writeBackup() leaves
// the method before replaceHistory() is reached.
void TFrmxjzt::Button_inClick()
{
    if (!SuperUser) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    if (ui::runModal(instances::get<TFrmpassword>()) != QDialog::Accepted)
        return;

    const std::vector<newperiod::OpeningLine> lines = newperiod::openingStock();
    QList<QVariantList> rows;
    for (const newperiod::OpeningLine &l : lines)
        rows.append({l.key.category, l.key.name, l.key.spec, l.key.code, l.price, l.quantity});
    ui->DBGridEh1->setRows({QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
                            QStringLiteral("入库单价"), QStringLiteral("入库数量")},
                           rows);
    ui->DBGridEh1->resizeColumnsToContents();

    // A copy first: the history can be had back from it.
    BackupFile = newperiod::writeBackup();
    ui->LabBackup->setText(QStringLiteral("新建账套前的数据已备份为：") + BackupFile);
    ui::showMessage(QStringLiteral("新建账套前的数据已备份为：") + QFileInfo(BackupFile).fileName(), QString(), this);

    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // value.
    ui->PBar->setMaximum(std::max<int>(1, int(lines.size())));
    ui->PBar->setValue(0);
    try {
        // The bar moves while the one transaction is open: nothing on a timer writes into it
        // or opens a window over it meanwhile.
        const workhold::Hold hold;
        newperiod::replaceHistory(lines, Clock::today(), [this](int done) {
            // Redraws at every 200th line and at the last: 450 lines give 200, 400 and 450.
            if (done % 200 == 0 || done == ui->PBar->maximum()) {
                ui->PBar->setValue(done);
                // Repaints the bar but holds back clicks and keys, so Button_in cannot start a
                // second run inside this one.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    } catch (const DbError &e) {
        // Unwinding has already destroyed the hold here. The dialog stays open, as accept() is not
        // reached.
        std::fprintf(stderr, "new period not written: %s\n", qPrintable(e.text()));
        ui->PBar->setValue(0);
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    ui->PBar->setValue(ui->PBar->maximum());
    ui::showMessage(QStringLiteral("导入完成"), QString(), this);
    accept();
}
