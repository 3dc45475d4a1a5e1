#include "widgets/uiservices.h"

#include "widgets/textlimit.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextStream>
#include <QTranslator>

namespace {

// The window a box or chooser opens over: the modal dialog in front when there is one
// and the caller is not inside it (a box parented to the main window would open behind
// that dialog), else the caller's window, else the active window.
QWidget *above(QWidget *requested)
{
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *window = requested ? requested->window() : nullptr;
    if (modal && modal->isVisible() && window != modal) {
        // A window the modal dialog itself opened (a chooser over it) stays the parent.
        for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w == modal)
                return requested;
        return modal;
    }
    if (requested)
        return requested;
    return QApplication::activeWindow();
}

// A message box as wide as its caption needs in the window manager's title bar (the title,
// the window icon and the bar's buttons), so "提示 — …" never shows cut short.
void fitCaption(QMessageBox &box)
{
    QFont title = box.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    // The bar shows the caption followed by the program's name, as Qt formats it.
    QString shown = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && shown != program)
        shown += QStringLiteral(" — ") + program;
    const int width = QFontMetrics(title).horizontalAdvance(shown) + ui::TitleBarReserve;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The real dialogs. When SHOPMANAGE_UI_LOG names a file, messages are written there and
// not shown: a second copy started by the tests then ends without waiting for a click.
class RealServices : public ui::Services {
public:
    void message(QWidget *parent, const QString &text, const QString &caption) override
    {
        show(QMessageBox::Information, QStringLiteral("message"), parent, text, caption);
    }
    void errorMessage(QWidget *parent, const QString &text, const QString &caption) override
    {
        show(QMessageBox::Critical, QStringLiteral("error"), parent, text, caption);
    }
    bool question(QWidget *parent, const QString &text, const QString &caption) override
    {
        if (log(QStringLiteral("question"), caption, text))
            return false;
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, above(parent));
        box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
        box.setButtonText(QMessageBox::No, QStringLiteral("否"));
        fitCaption(box);
        return box.exec() == QMessageBox::Yes;
    }
    int runModal(QDialog &dialog) override { return dialog.exec(); }
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(above(parent), caption, dir, filter);
    }
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(above(parent), caption, dir, filter);
    }
    bool choosePrinter(QWidget *parent, QPrinter &printer) override
    {
        QPrintDialog d(&printer, above(parent));
        return d.exec() == QDialog::Accepted;
    }

private:
    static void show(QMessageBox::Icon icon, const QString &kind, QWidget *parent, const QString &text, const QString &caption)
    {
        if (log(kind, caption, text))
            return;
        QMessageBox box(icon, caption, text, QMessageBox::Ok, above(parent));
        fitCaption(box);
        box.exec();
    }
    static bool log(const QString &kind, const QString &caption, const QString &text)
    {
        const QString path = qEnvironmentVariable("SHOPMANAGE_UI_LOG");
        if (path.isEmpty())
            return false;
        QFile f(path);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&f);
            out << kind << '\t' << caption << '\t' << text << '\n';
        }
        return true;
    }
};

ui::Services *&current()
{
    static ui::Services *s = nullptr;
    return s;
}

}

ui::Services &ui::services()
{
    static RealServices real;
    return current() ? *current() : real;
}

void ui::setServices(Services *replacement) { current() = replacement; }

QString ui::defaultCaption() { return QStringLiteral("提示"); }

void ui::showMessage(const QString &text, const QString &caption, QWidget *parent)
{
    services().message(parent, text, caption.isEmpty() ? defaultCaption() : caption);
}

void ui::showError(const QString &text, const QString &caption, QWidget *parent)
{
    services().errorMessage(parent, text, caption.isEmpty() ? defaultCaption() : caption);
}

bool ui::ask(const QString &text, const QString &caption, QWidget *parent)
{
    return services().question(parent, text, caption.isEmpty() ? defaultCaption() : caption);
}

int ui::runModal(QDialog &dialog)
{
    // A dialog made for this showing has its length limits counted in characters as well.
    textlimit::limitLineEdits(&dialog);
    return services().runModal(dialog);
}

QString ui::chooseOpenFile(const QString &caption, const QString &filter, const QString &dir, QWidget *parent)
{
    return services().openFile(parent, caption, dir, filter);
}

QString ui::chooseSaveFile(const QString &caption, const QString &filter, const QString &dir, QWidget *parent)
{
    return services().saveFile(parent, caption, dir, filter);
}

bool ui::choosePrinter(QPrinter &printer, QWidget *parent) { return services().choosePrinter(parent, printer); }

QWidget *ui::dialogParent(QWidget *requested) { return above(requested); }

bool ui::loadQtTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        // "qt" loads the catalogues of the Qt modules in use (qtbase holds the dialogs).
        if (translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}
