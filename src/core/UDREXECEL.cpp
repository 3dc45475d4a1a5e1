/*
 * Imports an Excel workbook into the target that a template query and mode flags describe. Showing
 * the window resets it and fills the sample list and expected titles from TemplateSql; choosing a
 * file stores its path, and the import button leads to runImport. That method opens the workbook,
 * finds the title row, checks the columns and then runs the import, processing events as it goes.
 * Because clicks and close requests can arrive during that work, m_importing turns away a second
 * start and keeps the window open. The opener sets the target before the window is shown.
 */
#include "core/UDREXECEL.h"
#include "ui_UDREXECEL.h"

#include "core/OLEExpExcel.h"
#include "core/UDRBG.h"
#include "core/excelimport.h"
#include "platform/errors.h"
#include "platform/xlsx.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listmodel.h"
#include "widgets/uiservices.h"
#include "widgets/workhold.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QShowEvent>


namespace {
// The static is shared by the whole process, and -1 stands for no override. pumpIntervalMs takes 0
// and above as given, so 0 makes every elapsed-time check pass.
int &pumpOverride()
{
    static int ms = -1;
    return ms;
}
int pumpIntervalMs() { return pumpOverride() >= 0 ? pumpOverride() : 40; }
}

TFrmDREXECEL &TFrmDREXECEL::instance() { return instances::get<TFrmDREXECEL>(); }

void TFrmDREXECEL::setPumpIntervalMs(int ms) { pumpOverride() = ms; }

TFrmDREXECEL::TFrmDREXECEL(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmDREXECEL>()), m_sample(std::make_unique<ListModel>())
{
    ui->setupUi(this);
    TFrmDRBG::instance(); // the report window is made with the importer
    connect(ui->spSkinButton1, &QPushButton::clicked, this, guarded([this] { spSkinButton1Click(); }));
    connect(ui->BtDRExc, &QPushButton::clicked, this, guarded([this] { BtDRExcClick(); }));
    connect(ui->EXCELDEMO, &QPushButton::clicked, this, guarded([this] { EXCELDEMOClick(); }));
    connect(ui->BTDRBG, &QPushButton::clicked, this, guarded([this] { BTDRBGClick(); }));
    connect(ui->spSkinButton11, &QPushButton::clicked, this, guarded([this] { spSkinButton11Click(); }));
}

TFrmDREXECEL::~TFrmDREXECEL() = default;

void TFrmDREXECEL::setTarget(const QString &templateSql, const QString &moduleCaption, bool goods, bool member, bool record,
                             bool ret, int partyType)
{
    TemplateSql = templateSql;
    ModuleCaption = moduleCaption;
    GoodsMode = goods;
    MemberMode = member;
    RecordMode = record;
    ReturnMode = ret;
    PartyType = partyType;
}

void TFrmDREXECEL::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would wipe the chosen path.
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
    QDialog::showEvent(event);
}

void TFrmDREXECEL::FormShow()
{
    ui->EDDATAPATH->clear();
    ui->BtDRExc->setEnabled(true);
    ui->lbarts->setText(QStringLiteral("导入进度:"));
    gauge(0);
    // Sample and titles are emptied before the template is parsed, so a template that fails leaves
    // none from the previous target.
    m_sample->clear();
    ui->DRMEMO->clear();
    const auto t = excelimport::parseTemplate(TemplateSql);
    if (!t)
        throw AppError(QStringLiteral("导入的模板有误。"));
    ui->DRMEMO->setPlainText(excelimport::expectedTitles(*t));
    m_sample->load(t->query);
    ui->spSkinButton1->setFocus();
}

void TFrmDREXECEL::gauge(int value)
{
    // QProgressBar ignores a value above its maximum, so an overshoot is cut down and shows as
    // full instead of being dropped.
    ui->PBar->setValue(std::min(value, ui->PBar->maximum()));
    ui->PBar->setAccessibleDescription(ui->PBar->text());
}

void TFrmDREXECEL::spSkinButton1Click()
{
    const QString path = ui::chooseOpenFile(QStringLiteral("打开"), QStringLiteral("Excel文件 (*.xls *.xlsx)"), QString(), this);
    if (!path.isEmpty()) {
        ui->EDDATAPATH->setText(QFileInfo(path).absoluteFilePath());
        ui->BtDRExc->setEnabled(true);
    }
    gauge(0);
}

void TFrmDREXECEL::BtDRExcClick()
{
    // runImport processes events, so a click can arrive while an import is still running.
    if (m_importing)
        return;
    if (ui->EDDATAPATH->text().isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择您要导入的EXCEL文件"), QString(), this);
        return;
    }
    // After a failed import the button stays off until a file is chosen or the window is shown
    // anew.
    ui->BtDRExc->setEnabled(false);
    m_importing = true;
    ui->spSkinButton11->setEnabled(false);
    // The destructor also runs when runImport throws, so an error cannot leave the window marked
    // as importing and impossible to close.
    struct Done {
        TFrmDREXECEL *w;
        ~Done()
        {
            w->m_importing = false;
            w->ui->spSkinButton11->setEnabled(true);
        }
    } done{this};
    runImport();
}

void TFrmDREXECEL::runImport()
{
    const QString path = ui->EDDATAPATH->text();
    const excelimport::Settings settings{TemplateSql, GoodsMode, MemberMode, RecordMode, ReturnMode, PartyType};
    const auto t = excelimport::parseTemplate(TemplateSql);
    if (!t)
        throw AppError(QStringLiteral("导入的模板有误。"));
    // The workbook is read as the rows are imported, a piece at a time; the window answers
    // meanwhile, its gauge busy until the rows begin.
    excelimport::Workbook book(path);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The clock is shared with beforeRow below, so the two together process events at most once
    // per interval.
    auto answer = [&] {
        if (sinceEvents.elapsed() >= pumpIntervalMs()) {
            QApplication::processEvents();
            sinceEvents.restart();
        }
    };
    book.reader.keepAlive = answer;
    // A range of 0 to 0 puts QProgressBar in its busy state while the amount of work is unknown.
    ui->PBar->setMaximum(0);
    const bool opened = book.open();
    ui->PBar->setMaximum(100);
    if (!opened) {
        ui::showMessage(book.reader.error(), QString(), this);
        return;
    }
    // The gauge counts the rows the sheet says it uses; without that, the part of it read.
    const int usedRows = book.reader.usedRows();
    const int rowSteps = usedRows > 0 ? usedRows : 100;
    // Each row is worth 100 steps and each template field one. With 250 used rows and 8 fields the
    // maximum is 25008; after 10 rows and 8 exact title matches the gauge stands at 8 + 10 * 100 =
    // 1008.
    ui->PBar->setMaximum(std::max(1, rowSteps * 100 + int(t->fields.size())));
    gauge(0);

    const excelimport::Titles titles = excelimport::findTitles(book.head, *t, MemberMode);
    gauge(titles.exactMatches);
    if (titles.firstDataRow < 0) {
        ui::showMessage(QStringLiteral("EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入"), QString(), this);
        return;
    }
    if (const QString missing = excelimport::missingColumn(titles, *t, settings); !missing.isEmpty()) {
        ui::showMessage(missing, QString(), this);
        gauge(0);
        return;
    }

    excelimport::Import import(settings, *t, book, titles, path);
    import.beforeRow = [&](int done) {
        // The gauge moves and the window answers; its buttons stay off meanwhile.
        if (sinceEvents.elapsed() >= pumpIntervalMs()) {
            // Without a row count rowSteps is 100, so a fraction read of 0.37 gives 37 steps,
            // which adds 3700 to the gauge.
            const int steps = usedRows > 0 ? done : int(book.reader.fractionRead() * rowSteps);
            gauge(titles.exactMatches + steps * 100);
            QApplication::processEvents();
            sinceEvents.restart();
        }
    };
    import.skippedRow = [this](const QString &message) { ui::showMessage(message, QString(), this); };
    excelimport::Import::Result result;
    {
        // The window answers while the import's one transaction is open: nothing on a timer
        // writes into it or opens a window over it meanwhile.
        const workhold::Hold hold;
        result = import.run();
    }

    if (result == excelimport::Import::Result::Completed) {
        gauge(ui->PBar->maximum());
        ui->lbarts->setText(QStringLiteral("导入完成"));
        ui::showMessage(QStringLiteral("导入完成"), QString(), this);
        TFrmDRBG::open(false);
        ui->BtDRExc->setEnabled(true);
        accept();
        return;
    }
    ui::showMessage(import.stopMessage, QString(), this);
    gauge(0);
    // Any stop other than Unreadable still opens the report window, after the stop message.
    if (result != excelimport::Import::Result::Unreadable)
        TFrmDRBG::open(false);
}

void TFrmDREXECEL::EXCELDEMOClick() { TOLEExcel::exportDataSource(*m_sample, ModuleCaption); }

void TFrmDREXECEL::BTDRBGClick() { TFrmDRBG::open(true); }

void TFrmDREXECEL::spSkinButton11Click() { reject(); }

void TFrmDREXECEL::reject()
{
    // QDialog also sends the Escape key here, so the test covers more than the disabled close
    // button.
    if (!m_importing) // an import runs to its end (or its stop) once started
        QDialog::reject();
}

void TFrmDREXECEL::closeEvent(QCloseEvent *event)
{
    if (m_importing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
