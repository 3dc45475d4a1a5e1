// The four goods boxes of the query panels, filled one from the other out of the goods
// catalogue: a category lists its names, a name its specs, a spec its codes; a code typed
// or chosen brings its category, name and spec. Their texts make the goods filter.
#pragma once
#include "widgets/sqlcondition.h"

#include <QGroupBox>
#include <QObject>

class QComboBox;

class GoodsCascade : public QObject {
    Q_OBJECT
public:
    // The boxes stay the caller's; the cascade only fills and reads them.
    GoodsCascade(QComboBox *category, QComboBox *name, QComboBox *spec, QComboBox *code, QObject *parent = nullptr);

    // The categories to offer: those of the catalogue ("spxx") or of another goods table
    // ("yprk"). The texts typed stay.
    void fillCategories(const QString &table = QStringLiteral("spxx"));
    // Where the names, specs and codes are listed from: the catalogue "spxx" (the default) or
    // the purchase lines "ypRk".
    void setListTable(const QString &table);
    // A chosen category selects the first of its names, a chosen name the first of its specs
    // (off by default: the boxes below stay empty until the operator chooses).
    void setSelectFirst(bool on) { m_selectFirst = on; }
    // A chosen spec selects the first of its codes (on by default).
    void setSelectFirstCode(bool on) { m_selectFirstCode = on; }
    // With the spec box empty, the codes of every spec of the name are listed (off by default:
    // an empty spec is a spec of its own).
    void setCodesOfAnySpec(bool on) { m_codesOfAnySpec = on; }
    // Whether a code typed or chosen fills in its category, name and spec (on by default).
    void setFollowCode(bool on) { m_followCode = on; }
    void clear();

    QString category() const;
    QString name() const;
    QString spec() const;
    QString code() const;

    // The goods filter on the given columns: category, name and code always take part (an
    // empty box matches every value that is not NULL), the spec only when given; an empty
    // column name leaves its box out.
    struct Columns {
        QString category = QStringLiteral("商品大类");
        QString name = QStringLiteral("商品名称");
        QString spec = QStringLiteral("商品规格");
        QString code = QStringLiteral("商品编码");
    };
    SqlCondition condition() const { return condition(Columns()); }
    SqlCondition condition(const Columns &columns) const;
    // True when all four boxes are empty after trimming.
    bool isEmpty() const;

    // What a choice in each box does (also run by the boxes themselves).
    void categoryChosen();
    void nameChosen();
    void specChosen();
    void codeChanged();

private:
    static void setItems(QComboBox *box, const QStringList &items, bool keepText);

    QComboBox *m_category;
    QComboBox *m_name;
    QComboBox *m_spec;
    QComboBox *m_code;
    QString m_table = QStringLiteral("spxx");
    bool m_selectFirst = false;
    bool m_selectFirstCode = true;
    bool m_codesOfAnySpec = false;
    bool m_followCode = true;
    bool m_busy = false;
};

// The group "按商品内容查询" with the four labelled boxes and their cascade.
class GoodsFilterGroup : public QGroupBox {
    Q_OBJECT
public:
    struct Names {
        QString category = QStringLiteral("Com_productClass1");
        QString name = QStringLiteral("Com_product1");
        QString spec = QStringLiteral("Com_model1");
        QString code = QStringLiteral("Com_number1");
    };
    // What a box takes besides its text: frame and the list's arrow, in pixels.
    static constexpr int BoxFrame = 40;
    explicit GoodsFilterGroup(QWidget *parent = nullptr);
    GoodsFilterGroup(const Names &names, QWidget *parent = nullptr);

    GoodsCascade *cascade() const { return m_cascade; }
    QComboBox *categoryBox() const { return m_boxes[0]; }
    QComboBox *nameBox() const { return m_boxes[1]; }
    QComboBox *specBox() const { return m_boxes[2]; }
    QComboBox *codeBox() const { return m_boxes[3]; }

private:
    QComboBox *m_boxes[4] = {};
    GoodsCascade *m_cascade = nullptr;
};
