/*
 * Fills the goods boxes from one another with grouped queries and turns their texts into a filter.
 * A choice works downwards: it refills the next box and drops what stood below it. A code works
 * upwards: codeChanged() looks up its goods and writes the other three texts. Both directions meet
 * in m_code, whose text signal starts codeChanged(), so code that refills or empties that box
 * blocks its signals first. GoodsFilterGroup builds four such boxes and hands them to a cascade of
 * its own.
 */
#include "widgets/goodscascade.h"

#include "platform/database.h"
#include "widgets/guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// Returns the first field of each row in the query's order; a NULL becomes an empty string, so
// goods without a spec give a blank entry.
QStringList column(const QString &sql, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q = db::exec(sql, values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}

// The first three boxes answer to activated, which Qt sends only for the operator's own choice, so
// setting them from code starts nothing. The code box answers to any change of its text, typed or
// set by code.
GoodsCascade::GoodsCascade(QComboBox *category, QComboBox *name, QComboBox *spec, QComboBox *code, QObject *parent)
    : QObject(parent), m_category(category), m_name(name), m_spec(spec), m_code(code)
{
    // What the operator types stays as typed, a part of a code or a name too, and the query
    // runs on it: the boxes complete nothing by themselves. Their lists still drop down to
    // pick from.
    for (QComboBox *box : {m_category, m_name, m_spec, m_code})
        if (box->isEditable())
            box->setCompleter(nullptr);
    connect(m_category, &QComboBox::activated, this, guarded([this] { categoryChosen(); }));
    connect(m_name, &QComboBox::activated, this, guarded([this] { nameChosen(); }));
    connect(m_spec, &QComboBox::activated, this, guarded([this] { specChosen(); }));
    connect(m_code, &QComboBox::currentTextChanged, this, guarded([this] { codeChanged(); }));
}

// Replaces the list without any signal from the box. With keepText the text typed before comes
// back, even when the new list does not hold it.
void GoodsCascade::setItems(QComboBox *box, const QStringList &items, bool keepText)
{
    const QString text = box->currentText();
    // Blockers nest: this one restores the state it found, so a box the caller has blocked stays
    // blocked afterwards.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // Adding items to an empty combo box selects the first one; this takes that selection back.
    box->setCurrentIndex(-1);
    box->setEditText(keepText ? text : QString());
}

namespace {

// The result is put into the SQL text, where a table name cannot be a bound value, so only two
// fixed names can come out: "YPRK" gives ypRk, any other text gives spxx.
QString goodsTable(const QString &table)
{
    return table.compare(QLatin1String("yprk"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ypRk") : QStringLiteral("spxx");
}

}

void GoodsCascade::setListTable(const QString &table) { m_table = goodsTable(table); }

// Reads the table given here, not m_table, which serves the lists below the category.
void GoodsCascade::fillCategories(const QString &table)
{
    setItems(m_category,
             column(QStringLiteral("SELECT 商品大类 FROM %1 WHERE 商品大类 IS NOT NULL GROUP BY 商品大类 ORDER BY 商品大类")
                        .arg(goodsTable(table)),
                    {}),
             true);
}

// Empties selections and texts only; the lists stay filled.
void GoodsCascade::clear()
{
    const QSignalBlocker b(m_code);
    for (QComboBox *box : {m_category, m_name, m_spec, m_code}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

QString GoodsCascade::category() const { return m_category->currentText().trimmed(); }
QString GoodsCascade::name() const { return m_name->currentText().trimmed(); }
QString GoodsCascade::spec() const { return m_spec->currentText().trimmed(); }
QString GoodsCascade::code() const { return m_code->currentText().trimmed(); }

bool GoodsCascade::isEmpty() const { return category().isEmpty() && name().isEmpty() && spec().isEmpty() && code().isEmpty(); }

SqlCondition GoodsCascade::condition(const Columns &columns) const
{
    SqlCondition c = SqlCondition::contains(columns.category, category());
    c &= SqlCondition::contains(columns.name, name());
    // An empty spec box adds no condition, so goods whose spec is NULL are still found.
    c &= SqlCondition::containsIfGiven(columns.spec, spec());
    if (!columns.code.isEmpty())
        c &= SqlCondition::contains(columns.code, code());
    return c;
}

void GoodsCascade::categoryChosen()
{
    const QSignalBlocker b(m_code);
    setItems(m_spec, {}, false);
    setItems(m_code, {}, false);
    setItems(m_name,
             column(QStringLiteral("SELECT 商品名称 FROM %1 WHERE 商品大类 = ? GROUP BY 商品名称 ORDER BY 商品名称").arg(m_table),
                    {category()}),
             false);
    // This selects the name but does not run nameChosen(), so the spec and code lists stay empty
    // until a name is picked.
    if (m_selectFirst && m_name->count() > 0)
        m_name->setCurrentIndex(0);
}

void GoodsCascade::nameChosen()
{
    {
        // The inner block ends this blocker before specChosen() runs below.
        const QSignalBlocker b(m_code);
        setItems(m_code, {}, false);
        setItems(m_spec,
                 column(QStringLiteral("SELECT 商品规格 FROM %1 WHERE 商品大类 = ? AND 商品名称 = ? GROUP BY 商品规格 ORDER BY 商品规格")
                            .arg(m_table),
                        {category(), name()}),
                 false);
    }
    // Goods without specs: their codes at once.
    if (m_spec->count() == 1 && m_spec->itemText(0).trimmed().isEmpty()) {
        // The single blank spec leaves nothing to choose, so specChosen() is run by hand.
        m_spec->setCurrentIndex(0);
        specChosen();
        // Keeps the code list just filled but drops a first code that specChosen() may have
        // selected.
        const QSignalBlocker b(m_code);
        m_code->setCurrentIndex(-1);
        m_code->setEditText(QString());
    } else if (m_selectFirst && m_spec->count() > 0) {
        m_spec->setCurrentIndex(0);
    }
}

void GoodsCascade::specChosen()
{
    const QString s = m_spec->currentText().trimmed();
    // An empty spec is a spec too, unless an empty box stands for any spec.
    const bool anySpec = m_codesOfAnySpec && s.isEmpty();
    // The values must match the placeholders: two for any spec, three when the spec condition is
    // added. IFNULL there lets an empty spec find goods stored with NULL as well.
    QVariantList values{category(), name()};
    if (!anySpec)
        values << s;
    const QStringList codes = column(QStringLiteral("SELECT 商品编码 FROM %1 WHERE 商品大类 = ? AND 商品名称 = ?%2 "
                                                    "GROUP BY 商品编码 ORDER BY 商品编码")
                                         .arg(m_table, anySpec ? QString() : QStringLiteral(" AND IFNULL(商品规格, '') = ?")),
                                     values);
    {
        const QSignalBlocker b(m_code);
        setItems(m_code, codes, false);
    }
    // Outside the blocker, so selecting the first code also runs codeChanged().
    if (m_selectFirstCode && m_code->count() > 0)
        m_code->setCurrentIndex(0);
}

void GoodsCascade::codeChanged()
{
    // m_busy keeps a change made by this method from starting it again.
    if (!m_followCode || m_busy)
        return;
    const QString c = code();
    if (c.isEmpty())
        return;
    // A code may belong to several goods; only the first row is read, the goods with the lowest
    // ID.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格 FROM spxx WHERE 商品编码 = ? "
                                          "GROUP BY 商品大类, 商品名称, 商品规格 ORDER BY MIN(ID)"),
                           {c});
    if (!q.next())
        return;
    const QString cat = q.value(0).toString(), nm = q.value(1).toString(), sp = q.value(2).toString();
    // The boxes already show these goods, so their lists are left alone.
    if (cat == category() && nm == name() && sp == spec())
        return;
    m_busy = true;
    const QSignalBlocker b(m_code);
    m_category->setEditText(cat);
    m_name->setEditText(nm);
    // A spec already in the list needs no refill; otherwise both lists are rebuilt for the goods
    // found.
    if (m_spec->findText(sp) < 0) {
        // Names and specs as they occur in the purchase lines of that category.
        setItems(m_name,
                 column(QStringLiteral("SELECT 商品名称 FROM ypRk WHERE 商品大类 = ? GROUP BY 商品名称 ORDER BY 商品名称"), {cat}), false);
        // setItems() has just emptied the name, so it is written again.
        m_name->setEditText(nm);
        setItems(m_spec,
                 column(QStringLiteral("SELECT 商品规格 FROM ypRk WHERE 商品大类 = ? AND 商品名称 = ? GROUP BY 商品规格 ORDER BY 商品规格"),
                        {cat, nm}),
                 false);
    }
    m_spec->setEditText(sp);
    m_busy = false;
}

GoodsFilterGroup::GoodsFilterGroup(QWidget *parent) : GoodsFilterGroup(Names(), parent) {}

GoodsFilterGroup::GoodsFilterGroup(const Names &names, QWidget *parent) : QGroupBox(QStringLiteral("按商品内容查询"), parent)
{
    auto *grid = new QGridLayout(this);
    const QString captions[4] = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("规格(型号颜色)"),
                                 QStringLiteral("商品编码")};
    const QString objectNames[4] = {names.category, names.name, names.spec, names.code};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new QComboBox(this);
        m_boxes[i]->setObjectName(objectNames[i]);
        // Has to come before the cascade is made, which removes the completer only from boxes that
        // are editable by then.
        m_boxes[i]->setEditable(true);
        m_boxes[i]->setInsertPolicy(QComboBox::NoInsert);
        // Wide enough for a 13-digit bar code and a goods name, beside the list's arrow.
        const QFontMetrics metrics = m_boxes[i]->fontMetrics();
        m_boxes[i]->setMinimumWidth(std::max(metrics.horizontalAdvance(QStringLiteral("0000000000000")),
                                             metrics.horizontalAdvance(QStringLiteral("商品名称商品名称"))) +
                                    GoodsFilterGroup::BoxFrame);
        auto *label = new QLabel(captions[i], this);
        // textlimit::captionOf() looks for the buddy label first when it names a box.
        label->setBuddy(m_boxes[i]);
        // Two pairs to a row: box 3 has its label in row 1, column 2, and itself in column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(m_boxes[i], i / 2, (i % 2) * 2 + 1);
    }
    m_cascade = new GoodsCascade(m_boxes[0], m_boxes[1], m_boxes[2], m_boxes[3], this);
}
