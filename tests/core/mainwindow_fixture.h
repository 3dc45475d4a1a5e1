// A database, the main window of one operator, and a clean slate of registered openers.
#pragma once
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "platform/database.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "widgets/instances.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

class MainWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    void TearDown() override
    {
        window.reset();
        instances::reset();
        mainhooks::reset();
        shell::setDesktop(nullptr);
        ProgramFolderTest::TearDown();
    }

    // A staff account with the given right columns set.
    static void addStaff(const QString &id, const QString &name, const QStringList &rightColumns = {}, const QString &password = {})
    {
        db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES (?, ?, ?)", {id, password, name});
        for (const QString &c : rightColumns)
            db::exec(QStringLiteral("UPDATE userinfo SET %1 = 1 WHERE userId = ?").arg(db::quoteName(c)), {id});
    }

    // The main window of `login`, its timer held so the test ticks it by hand.
    TFrm_shopmanage &open(const QString &login = QStringLiteral("超级用户"))
    {
        window = std::make_unique<TFrm_shopmanage>(login);
        window->Timer1->stop();
        return *window;
    }

    // Shows it and lets its show handler run.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
        window->Timer1->stop();
    }

    std::unique_ptr<TFrm_shopmanage> window;
};
