// A fresh database with the seed members ("000" 无卡客户, "001" 林小满 at 普通会员), the seed
// levels and goods, and every window dropped after each test.
#pragma once
#include "members/Uhyczkxf.h"
#include "platform/database.h"
#include "support/fixture.h"
#include "support/typing.h"
#include "widgets/instances.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <source_location>

class MembersTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    void TearDown() override
    {
        instances::reset();
        ProgramFolderTest::TearDown();
    }

    // Answers the modal dialog `D` (objectName = its class name) with `script` while it is
    // shown; the dialog's own result is returned to its opener. The window must be shown
    // before the test ends (or another script takes its place), or the test fails.
    template <class D>
    void whenShown(const QString &name, std::function<void(D &)> script,
                   std::source_location where = std::source_location::current())
    {
        ui->dialogs[name] = DialogHandler::Placed(answering(std::move(script)), where);
    }
    // The same for a window the test may or may not see.
    template <class D>
    void ifShown(const QString &name, std::function<void(D &)> script,
                 std::source_location where = std::source_location::current())
    {
        ui->dialogs[name].maybe(DialogHandler::Placed(answering(std::move(script)), where));
    }
    template <class D>
    static DialogHandler::Work answering(std::function<void(D &)> script)
    {
        return [script](QDialog &d) {
            QApplication::setActiveWindow(&d); // the focus moves as at the counter
            script(static_cast<D &>(d));
            return d.result();
        };
    }

    QStringList messages() const { return ui->messages(); }
    int dialogsShown(const QString &name) const { return int(ui->dialogsShown().count(name)); }

    static QVariant value(const QString &sql, const QVariantList &values = {}) { return db::scalar(sql, values); }
    static int count(const QString &sql, const QVariantList &values = {}) { return db::scalar(sql, values).toInt(); }

    // Types text as the keyboard or an input method does, character by character.
    static void type(QWidget *w, const QString &text) { typeText(w, text); }
    static void retype(QLineEdit *e, const QString &text)
    {
        e->clear();
        type(e, text);
    }
    // Replaces the field's text as a paste from the clipboard does (Ctrl+V), past any key
    // filter of the field.
    static void paste(QLineEdit *e, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        e->setFocus();
        e->selectAll();
        QTest::keySequence(e, QKeySequence::Paste);
    }

    // 会员储值卡充值 as an opener sets it up for the card (and the amount), with 小王 its
    // operator.
    static TFrmhyczkxf::Preset forCard(const QString &card, const QString &amount = QString())
    {
        TFrmhyczkxf::Preset p;
        p.card = card;
        p.amount = amount;
        p.operatorName = "小王";
        return p;
    }

    static void addMember(const QString &card, const QString &name, const QString &level = QStringLiteral("普通会员"),
                          const QString &mobile = QString())
    {
        db::exec(QStringLiteral("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, Peomobil, PeoHYmm, PeoHYqrmm) "
                                "VALUES (?, ?, ?, '可用', ?, 'secret', 'secret')"),
                 {card, name, level, mobile});
    }
};
