// The payment tests' common ground: a program folder whose filename.ini names the two fake
// providers on 127.0.0.1 and the test authority, account values made up for the run, fast
// polling, a clock that moves on when the order numbers wait, and recorded voice prompts.
#pragma once
#include "fakeproviders.h"
#include "pki.h"
#include "support/fixture.h"

#include <QStringList>

class TFrmsk;
#include <memory>

class PayTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits until the scan-to-pay dialog's polling thread has ended and lets what it
    // delivered run (for a thread that ends by itself: a final state, or its budget spent).
    static void awaitPolling(TFrmsk &dialog);

    // Puts the WeChat Pay client certificate and key beside the program.
    void installClientCert();
    void writePay(const QString &key, const QString &value);
    void writeSys(const QString &key, const QString &value);

    QString wxKey;
    std::unique_ptr<FakeWeChatPay> wx;
    std::unique_ptr<FakeAlipay> ali;
    QStringList voices; // files the voice prompt was asked to play
};
