/*
 * A clock started at construction decides what each tick does: nothing before the delay, then
 * build the window, then run pending events at spaced intervals. The work must keep calling
 * tick(), or setWork(), which ends in one, as no timer here does.
 */
#include "widgets/startprogress.h"

#include "ui_startprogress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {
int &delayOverride()
{
    static int ms = -1;
    return ms;
}
}

StartProgressWindow::StartProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::StartProgressWindow>())
{
    ui->setupUi(this);
}

// Defined here, where the Ui type is complete, as the unique_ptr must delete it.
StartProgressWindow::~StartProgressWindow() = default;

void StartProgressWindow::setWork(const QString &text) { ui->LabWork->setText(text); }

StartProgress::StartProgress(const QString &title, int delayMs) : m_title(title), m_delayMs(delayMs) { m_clock.start(); }

StartProgress::~StartProgress() = default;

// Read as the constructor's default argument, so a new value reaches only objects made later.
int StartProgress::defaultDelayMs() { return delayOverride() >= 0 ? delayOverride() : 500; }

void StartProgress::setDefaultDelayMs(int ms) { delayOverride() = ms; }

namespace {
int &pumpOverride()
{
    static int ms = -1;
    return ms;
}
}

void StartProgress::setPumpIntervalMs(int ms) { pumpOverride() = ms; }

void StartProgress::setWork(const QString &text)
{
    m_work = text;
    if (m_window)
        m_window->setWork(text);
    tick();
}

void StartProgress::tick()
{
    const qint64 now = m_clock.elapsed();
    if (!m_window) {
        // With a delay of 500, a tick at 499 ms returns and one at 500 builds the window and pumps
        // at once; with 40 between pumps, the next comes at 540 or later.
        if (now < m_delayMs)
            return;
        m_window = std::make_unique<StartProgressWindow>();
        m_window->setWindowTitle(m_title);
        if (!m_work.isEmpty())
            m_window->setWork(m_work);
        m_window->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        m_window->show();
        m_window->raise();
    } else if (now - m_lastPump < (pumpOverride() >= 0 ? pumpOverride() : 40)) {
        return;
    }
    m_lastPump = now;
    // Paints and the bar's animation only: no key or click reaches a window meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
