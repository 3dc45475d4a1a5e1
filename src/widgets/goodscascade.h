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
    // Selects the first entry of each list filled below a chosen box (some panels do).
    void setSelectFirst(bool on) { m_selectFirst = on; }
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
    bool m_selectFirst = false;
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
