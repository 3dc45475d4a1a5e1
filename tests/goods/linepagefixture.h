// What the tests of the purchase page and of the sales page share: the main window with the
// page opened as its toolbar button opens it (or in its return mode), the controls of the
// page's entry, list and commands row, and the messages shown.
#pragma once
#include "core/mainwindow_fixture.h"

#include <QSqlQuery>

template <class Page> class LinePageTest : public MainWindowTest {
protected:
    // The main window actions that show the page in its entry mode and in its return mode.
    LinePageTest(const char *entryAction, const char *returnAction) : m_entryAction(entryAction), m_returnAction(returnAction) {}

    // The page of `login`, opened as the toolbar button opens it.
    Page &openPage(const QString &login = QStringLiteral("超级用户"))
    {
        TFrm_shopmanage &w = open(login);
        w.trigger(QString::fromLatin1(m_entryAction));
        return *Page::of(w);
    }
    Page &openReturns(const QString &login = QStringLiteral("超级用户"))
    {
        Page &p = openPage(login);
        window->trigger(QString::fromLatin1(m_returnAction));
        return p;
    }

    // The page's parts as the tests reach them: the entry's and the list's controls, and the
    // commands row with its menu items.
    static const auto &entry(const Page &p) { return p.entry().form(); }
    static const auto &list(const Page &p) { return p.list().form(); }
    static const auto &commands(const Page &p) { return p.form(); }

    static int count(const QString &sql, const QVariantList &values = {}) { return db::scalar(sql, values).toInt(); }

    QStringList messages() const { return ui->messages(); }

private:
    const char *m_entryAction;
    const char *m_returnAction;
};
