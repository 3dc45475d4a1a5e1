// The goods lookup "商品编码查询": one goods item found by narrowing category, name, spec and
// code in four boxes, or by a search over the goods with their stock on hand.
#pragma once
#include <QDialog>
#include <QVariantList>
#include <functional>
#include <memory>

namespace Ui {
class Frm_findcode;
}

class TFrm_findcode : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_findcode(QWidget *parent = nullptr);
    ~TFrm_findcode() override;

    // ---- set by the opener before showing ------------------------------------------------
    // "pljh": the batch purchase form; "xs": the sales page (its goods entry takes the pick).
    QString LookupMode = QStringLiteral("pljh");
    // The batch bill being entered: its staged lines count into the stock shown, its stored
    // lines do not (an edited bill counts once).
    QString BillNo;
    bool HidePurchasePrice = false;

    // The goods chosen at OK.
    struct Goods {
        QString category, name, spec, code;
    };
    Goods chosen() const;
    bool GoodsChosen = false;

    // The sales page's goods entry, connected by the main window; told the goods at OK only
    // when the lookup was opened for that page, so a sale being typed elsewhere is never
    // overwritten.
    static void setSalesPageEntry(std::function<void(const Goods &)> entry);

    // The controls: the four boxes (Com_productClass, Com_product, Com_model, Com_number),
    // But_sure and sbcancel; the search box Edbh, spSkinButton1, RBkcs and the list DBGridEhCX.
    const Ui::Frm_findcode &form() const { return *ui; }

    // ---- handlers -------------------------------------------------------------------------
    void FormShow();
    void categoryPicked();
    void namePicked();
    void specPicked();
    void codeChanged();
    void search();
    void RBkcsClick();
    // The list's current row into the four boxes.
    void takeRow(int row);
    void ok();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStockTable();
    void fillCombo(class QComboBox *box, const QString &sql, const QVariantList &values);
    void clearBoxes();
    void afterListLoad();

    std::unique_ptr<Ui::Frm_findcode> ui;
    // The catalogue with its stock for this showing: each row and its texts for the search.
    struct Listed {
        QString folded;
        QVariantList row;
    };
    QList<Listed> m_goods;
    bool m_stockBuilt = false;
};
