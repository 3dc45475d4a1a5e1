// Every message box, question, modal dialog, file chooser and printer chooser of the
// program goes through here, so that tests can answer them and read what was shown.
#pragma once
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

namespace ui {

class Services {
public:
    virtual ~Services() = default;
    virtual void message(QWidget *parent, const QString &text, const QString &caption) = 0;
    // The same with the error icon: a device or a printer that failed. Services that draw no
    // icons show it as a plain message.
    virtual void errorMessage(QWidget *parent, const QString &text, const QString &caption) { message(parent, text, caption); }
    // Yes/No; true for Yes.
    virtual bool question(QWidget *parent, const QString &text, const QString &caption) = 0;
    // Shows the dialog modally and returns its result (QDialog::Accepted for OK).
    virtual int runModal(QDialog &dialog) = 0;
    // An empty text when cancelled.
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    // The printer chooser; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;
};

// The services in use (the real dialogs unless a test has put its double in place).
Services &services();
// Puts other services in place; nullptr goes back to the real dialogs. Not owned.
void setServices(Services *replacement);

// The shortcuts every window uses. The caption is "提示" unless one is given.
void showMessage(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
// A message with the error icon.
void showError(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
bool ask(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
int runModal(QDialog &dialog);
QString chooseOpenFile(const QString &caption, const QString &filter, const QString &dir = QString(), QWidget *parent = nullptr);
QString chooseSaveFile(const QString &caption, const QString &filter, const QString &dir = QString(), QWidget *parent = nullptr);
bool choosePrinter(QPrinter &printer, QWidget *parent = nullptr);

// What a window's title bar takes besides the caption (icon, buttons, margins), in pixels: a
// message box is at least this much wider than its caption.
inline constexpr int TitleBarReserve = 160;

// The caption of plain notices.
QString defaultCaption();

// The window a message box, question or chooser asked for with `requested` opens over, so
// that it is never hidden behind a modal dialog.
QWidget *dialogParent(QWidget *requested);

// Loads Qt's Chinese translations, so its own dialogs and buttons (OK, the file choosers,
// the print dialog and preview) speak the shop's language. False when none was found.
bool loadQtTranslations();

}
