// A database, the main window of one operator, and a clean slate of registered openers.
#pragma once
#include "core/mainhooks.h"
#include "core/navigationpage.h"
#include "core/tillwick.h"
#include "ui_navigationpage.h"
#include "ui_tillwick.h"
#include "platform/database.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "widgets/instances.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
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

    // The controls of the navigation page and the toolbar's button of an entry.
    static const Ui::NavigationPage &navigation(const TFrm_shopmanage &w) { return w.form().TabJMDH->form(); }
    static QToolButton *toolButton(const TFrm_shopmanage &w, QAction *entry)
    {
        return qobject_cast<QToolButton *>(w.form().spSkinToolBar1->widgetForAction(entry));
    }

    std::unique_ptr<TFrm_shopmanage> window;
};
