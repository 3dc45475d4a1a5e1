/*
 * Plays a sound file through one media player made on first use, or hands the path to a
 * replacement function when one is set. A missing file, no output device or no usable player ends
 * in a silent return.
 */
#include "payment/voice.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {

std::function<void(const QString &)> &replacement()
{
    static std::function<void(const QString &)> p;
    return p;
}

// One player for the program's life, owned by the application object.
QMediaPlayer *player()
{
    static QPointer<QMediaPlayer> p;
    // The QPointer turns null when the application object deletes the player, so no dangling
    // pointer is handed out. Without an application the result is null, which play() checks.
    if (!p && QCoreApplication::instance()) {
        p = new QMediaPlayer(QCoreApplication::instance());
        p->setAudioOutput(new QAudioOutput(p));
        // A failure to play is nobody's business at the counter.
        QObject::connect(p, &QMediaPlayer::errorOccurred, p, [](QMediaPlayer::Error, const QString &) {});
    }
    return p;
}

}

void voice::setPlayer(std::function<void(const QString &)> p) { replacement() = std::move(p); }

void voice::play(const QString &file)
{
    if (replacement()) {
        replacement()(file);
        return;
    }
    if (!QFileInfo::exists(file) || QMediaDevices::audioOutputs().isEmpty())
        return;
    QMediaPlayer *p = player();
    if (!p || !p->isAvailable())
        return;
    p->stop();
    p->setSource(QUrl::fromLocalFile(file));
    p->play();
}
