// The small window that shows while the start has long work to do (indexes built over a
// large file, an older database brought up to date), so the screen is never left empty.
#pragma once
#include "widgets/workhold.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class StartProgressWindow;
}

class StartProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartProgressWindow(QWidget *parent = nullptr);
    ~StartProgressWindow() override;

    const Ui::StartProgressWindow &form() const { return *ui; }
    void setWork(const QString &text);

private:
    std::unique_ptr<Ui::StartProgressWindow> ui;
};

// Watches a stretch of work on the main thread: tick() is called often while it runs (by
// the database's progress handler); once the work has lasted `delayMs` the window appears,
// and from then on each tick lets it repaint and move. The window goes with this object.
// Meanwhile the work is in the middle of a statement: timed work is held (workhold.h).
class StartProgress {
public:
    explicit StartProgress(const QString &title, int delayMs = defaultDelayMs());
    ~StartProgress();
    StartProgress(const StartProgress &) = delete;
    StartProgress &operator=(const StartProgress &) = delete;

    void setWork(const QString &text);
    void tick();
    bool shown() const { return m_window != nullptr; }

    // Half a second: the window is up well within the first second of a long start.
    static int defaultDelayMs();
    // Tests make every start show it at once; a negative value goes back to the default.
    static void setDefaultDelayMs(int ms);
    // Repaints come at most every 40 ms; tests that count the window's turns set 0 (negative: default).
    static void setPumpIntervalMs(int ms);

private:
    QString m_title;
    QString m_work;
    int m_delayMs;
    QElapsedTimer m_clock;
    qint64 m_lastPump = 0;
    std::unique_ptr<StartProgressWindow> m_window;
    workhold::Hold m_hold;
};
