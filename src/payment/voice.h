// The arrival voice prompts (wx.mp3, zfb.mp3 beside the program): played where an audio
// backend and the file exist, silence otherwise, never an error for the cashier.
#pragma once
#include <QString>
#include <functional>

namespace voice {
void play(const QString &file);
// Puts another player in place (tests); an empty function goes back to the real one.
void setPlayer(std::function<void(const QString &file)> player);
}
