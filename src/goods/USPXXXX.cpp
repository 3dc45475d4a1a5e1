/*
 * Adds goods to the table spxx and changes them through one modal form. An opener sets the mode
 * and the fields it hands in, then runs the form; showing it triggers FormShow, which empties the
 * fields for adding or leaves the loaded row in place for editing. Entering a code while adding
 * looks up the rows that already hold it and fills the form from them. Saving checks the input,
 * writes the rows in one transaction, emits goodsSaved, and then either clears the form for the
 * next item or closes it. EditMode steers each of these steps, and the Saved fields carry the
 * result back to the caller of addGoods.
 */
#include "goods/USPXXXX.h"

#include "goods/amountkeys.h"
#include "goods/goodsrules.h"
#include "goods/purchasing.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_USPXXXX.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QSqlQuery>
#include <algorithm>

using goodsrules::GoodsKey;

namespace {

// More than a message: sbexitClick compares the last save text with this one to tell whether goods
// were registered during the showing.
const QString Registered = QStringLiteral("商品登记成功！");
const QString Changed = QStringLiteral("商品修改成功！");
const QString SpecListed = QStringLiteral("该规格已在规格列表中");

}

TFrmSPXXXX::TFrmSPXXXX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmSPXXXX>())
{
    ui->setupUi(this);
    Com_number = ui->Com_number;
    // The category can be typed freely and ensureCategory takes it over on saving, so the box is
    // held to the length a category name may have.
    ui->Com_productClass->lineEdit()->setMaxLength(goodsrules::CategoryNameLength);
    ui->Com_Ghs->lineEdit()->setMaxLength(20);
    textlimit::limitMemo(ui->memo_rk, goodsrules::NoteLength);

    // The upper and lower fields stand in two grids around the spec panels, so that a
    // hidden panel leaves no gap; every caption takes the width of the widest, so that the
    // fields of the grids and of the one-spec panel line up.
    const QList<QLabel *> captions{ui->labelCode,      ui->labelCategory,  ui->labelName,
                                   ui->labelSpec,      ui->Label_cgdj,     ui->labelSalePrice,
                                   ui->labelInnerCode, ui->labelMaker,     ui->labelNote};
    int captionWidth = 0;
    for (QLabel *c : captions)
        captionWidth = std::max(captionWidth, c->sizeHint().width());
    for (QLabel *c : captions)
        c->setFixedWidth(captionWidth);
    // Six specs show at once; more scroll.
    for (QListWidget *list : {ui->LBGG, ui->YYLbgg})
        list->setMaximumHeight(list->fontMetrics().lineSpacing() * 6 + 2 * list->frameWidth() + 4);

    const QList<QWidget *> inputs{ui->Com_number, ui->Com_productClass, ui->Com_productClass->lineEdit(), ui->Com_product,
                                  ui->RGGGOne, ui->RGGGMany, ui->Com_model, ui->EDNewGG, ui->LBGG, ui->YYLbgg, ui->btnadd,
                                  ui->BtnEdit, ui->BtnDel, ui->Edcgdj, ui->Edxsdj, ui->Com_numbernbbm, ui->Com_Ghs,
                                  ui->Com_Ghs->lineEdit(), ui->memo_rk, ui->RBLXBC, ui->SBSAVE, ui->sbexit};
    // The line edits inside the two editable combo boxes are listed as well, because they receive
    // the keys typed there. An input left out of the list would not answer F2 to F5 or Enter. Qt
    // asks the filter installed last first, so a filter added later to one of these widgets sees a
    // key before the form does.
    for (QWidget *w : inputs)
        w->installEventFilter(this);
    // The prices take the keys of every amount field, ahead of the form's own keys.
    AmountKeys::install(ui->Edcgdj);
    AmountKeys::install(ui->Edxsdj);

    // The clicked signal comes from the user's clicks and not from setChecked(), which is why
    // setSpecChoice calls RGGGClick itself.
    connect(ui->RGGGOne, &QRadioButton::clicked, this, guarded([this] { RGGGClick(); }));
    connect(ui->RGGGMany, &QRadioButton::clicked, this, guarded([this] { RGGGClick(); }));
    connect(ui->btnadd, &QPushButton::clicked, this, guarded([this] { btnaddClick(); }));
    connect(ui->BtnEdit, &QPushButton::clicked, this, guarded([this] { BtnEditClick(); }));
    connect(ui->BtnDel, &QPushButton::clicked, this, guarded([this] { BtnDelClick(); }));
    connect(ui->SBSAVE, &QPushButton::clicked, this, guarded([this] { SBSAVEClick(); }));
    connect(ui->sbexit, &QPushButton::clicked, this, guarded([this] { sbexitClick(); }));
    connect(ui->LBGG, &QListWidget::itemSelectionChanged, this, guarded([this] { updateSpecButtons(); }));
    connect(ui->LBGG, &QListWidget::itemClicked, this, guarded([this] { updateSpecButtons(); }));
    connect(ui->YYLbgg, &QListWidget::itemClicked, this, guarded([this] { updateSpecButtons(); }));
    // Continuous adding starts unticked with every start of the program, as the form has
    // it; within it the box keeps its state from one showing to the next.
}

TFrmSPXXXX::~TFrmSPXXXX() = default;

TFrmSPXXXX &TFrmSPXXXX::instance() { return instances::get<TFrmSPXXXX>(); }

void TFrmSPXXXX::resetInstance() { instances::drop<TFrmSPXXXX>(); }

// ---- opening -------------------------------------------------------------------------

void TFrmSPXXXX::prepareAdd()
{
    EditMode = 0;
    ui->PLGG->show();
    ui->RGGG->show();
    ui->PLDZGG->show();
    // Must follow the show() calls: it runs RGGGClick, which settles the two spec panels, and
    // choice 0 leaves PLGG shown and PLDZGG hidden.
    setSpecChoice(0);
}

void TFrmSPXXXX::prepareEdit()
{
    // An edit changes one row and so has one spec. Hiding RGGG makes severalSpecs() false, and
    // with that the save takes the spec from Com_model and not from the list.
    EditMode = 1;
    setSpecChoice(0);
    ui->PLGG->show();
    ui->RGGG->hide();
    ui->PLDZGG->hide();
}

int TFrmSPXXXX::openForAdd(const QString &category, const QString &nextInnerCode, bool hidePurchasePrice)
{
    // The category can be set before the form is shown because FormShow leaves that box alone. The
    // inner code has to wait in NextInnerCode, since FormShow writes that field itself.
    prepareAdd();
    NextInnerCode = nextInnerCode;
    HidePurchasePrice = hidePurchasePrice;
    ui->Com_productClass->setEditText(category);
    return ui::runModal(*this);
}

std::optional<TFrmSPXXXX::Added> TFrmSPXXXX::addGoods(int internalCodeDigits, bool hidePurchasePrice)
{
    // The Saved fields outlive a showing, so they are emptied first; otherwise a cancelled form
    // could hand back goods from an earlier call.
    TFrmSPXXXX &editor = instance();
    editor.SavedCode.clear();
    editor.SavedSpec.clear();
    const int result = editor.openForAdd(QString(), goodsrules::NextInternalCode(internalCodeDigits), hidePurchasePrice);
    // A filled SavedCode counts even when the result is Rejected. With continuous adding the user
    // leaves through sbexitClick, which keeps the Saved fields after a registration: saving A1,
    // then B2, then pressing Esc returns B2 with the first spec saved for it.
    QString code = editor.SavedCode;
    if (code.isEmpty() && result == QDialog::Accepted)
        code = editor.Com_number->text().trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return Added{code, editor.SavedSpec};
}

bool TFrmSPXXXX::fillFromRow(qint64 id)
{
    // Returns false when the row is gone, before EditRowId or any field is touched. Columns that
    // are NULL arrive as empty text, and as 0 for the prices.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, "
                                          "生产商, 备注 FROM spxx WHERE ID = ?"),
                           {id});
    if (!q.next())
        return false;
    // The save uses this ID for the UPDATE and to keep the row from counting as its own duplicate.
    EditRowId = id;
    ui->Com_productClass->setEditText(q.value(0).toString());
    ui->Com_product->setText(q.value(1).toString());
    ui->Com_model->setText(q.value(2).toString());
    ui->Com_number->setText(q.value(3).toString());
    ui->Com_numbernbbm->setText(q.value(4).toString());
    storednumber::show(ui->Edcgdj, q.value(5).toDouble());
    storednumber::show(ui->Edxsdj, q.value(6).toDouble());
    ui->Com_Ghs->setEditText(q.value(7).toString());
    ui->memo_rk->setPlainText(q.value(8).toString());
    return true;
}

int TFrmSPXXXX::openForEdit(qint64 id, bool hidePurchasePrice)
{
    // The row is loaded before the form is shown, as FormShow does not fill the fields in edit
    // mode. A missing row gives Rejected without any window.
    if (!fillFromRow(id))
        return QDialog::Rejected;
    HidePurchasePrice = hidePurchasePrice;
    prepareEdit();
    return ui::runModal(*this);
}

void TFrmSPXXXX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would wipe what the user has typed.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmSPXXXX::FormShow()
{
    ui->YYPlgg->hide();
    ui->YYLbgg->clear();
    // Forgets the saves of the previous showing, so that closing without a new one makes
    // sbexitClick clear the Saved fields.
    m_lastSaveText.clear();
    ui->EDNewGG->clear();
    // The category is not cleared here, so the one given to openForAdd survives. In edit mode the
    // fields already hold the row read by fillFromRow.
    if (EditMode == 0) {
        ui->RBLXBC->show();
        ui->SBSAVE->setText(QStringLiteral("增加（F5）"));
        ui->Com_product->clear();
        ui->Com_model->clear();
        ui->Com_number->clear();
        ui->Edcgdj->clear();
        ui->Edxsdj->clear();
        ui->LBGG->clear();
        ui->Com_Ghs->setEditText(QString());
        ui->memo_rk->clear();
        ui->Com_numbernbbm->setText(NextInnerCode);
    } else {
        ui->SBSAVE->setText(QStringLiteral("修改（F5）"));
        ui->RBLXBC->hide();
    }
    // A hidden purchase price still takes part in the save: when adding, the emptied field is
    // stored as 0, and when editing, the loaded price is written back.
    ui->Edcgdj->setVisible(!HidePurchasePrice);
    ui->Label_cgdj->setVisible(!HidePurchasePrice);
    updateSpecButtons();
    fillChoices();
    // Comes after the panels have been shown or hidden, because the height follows from them.
    // RGGGClick skips this step while the form is not yet visible.
    fitHeight();
    ui->Com_number->setFocus();
}

void TFrmSPXXXX::fitHeight()
{
    // The panels shown differ from one use to the next: the window takes the height they need.
    if (QLayout *l = layout())
        l->activate();
    // The layout is activated first so that sizeHint() already reflects panels shown or hidden a
    // moment ago. The width stays as the user has it.
    resize(width(), sizeHint().height());
}

void TFrmSPXXXX::fillChoices()
{
    // Clearing and refilling an editable combo box changes its text, so the typed category is kept
    // aside and put back; the maker below is treated the same way. This lets the list be reloaded
    // while the form is in use.
    const QString category = ui->Com_productClass->currentText();
    ui->Com_productClass->clear();
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类 FROM spdlxx WHERE 商品大类 <> ? GROUP BY 商品大类"),
                           {QString::fromUtf8(goodsrules::RootCategoryName)});
    while (q.next())
        ui->Com_productClass->addItem(q.value(0).toString());
    ui->Com_productClass->setEditText(category);

    const QString maker = ui->Com_Ghs->currentText();
    ui->Com_Ghs->clear();
    QSqlQuery m = db::exec(QStringLiteral("SELECT 生产商 FROM spxx WHERE IFNULL(生产商, '') <> '' GROUP BY 生产商"));
    while (m.next())
        ui->Com_Ghs->addItem(m.value(0).toString());
    ui->Com_Ghs->setEditText(maker);
}

// ---- the spec choice --------------------------------------------------------

int TFrmSPXXXX::specChoice() const { return ui->RGGGMany->isChecked() ? 1 : 0; }

void TFrmSPXXXX::setSpecChoice(int choice)
{
    (choice == 1 ? ui->RGGGMany : ui->RGGGOne)->setChecked(true);
    // setChecked() does not emit clicked, so the panels are switched by hand.
    RGGGClick();
}

void TFrmSPXXXX::RGGGClick()
{
    if (specChoice() == 0) {
        ui->PLGG->show();
        ui->PLDZGG->hide();
    } else {
        ui->PLDZGG->show();
        ui->PLGG->hide();
        ui->EDNewGG->setFocus();
    }
    if (isVisible())
        fitHeight();
}

QStringList TFrmSPXXXX::specList() const
{
    QStringList out;
    for (int i = 0; i < ui->LBGG->count(); ++i)
        out << ui->LBGG->item(i)->text();
    return out;
}

bool TFrmSPXXXX::specListed(const QString &spec) const
{
    // As the goods table compares them: without regard to case.
    return specList().contains(spec, Qt::CaseInsensitive);
}

// Asks isHidden() and not isVisible(), so the answer depends on whether prepareEdit hid the choice
// and not on whether the window is on screen.
bool TFrmSPXXXX::severalSpecs() const { return !ui->RGGG->isHidden() && specChoice() == 1; }

void TFrmSPXXXX::updateSpecButtons()
{
    // Both tests are needed: after clearSelection() a list can still have a current item that is
    // not selected.
    const bool selected = ui->LBGG->currentItem() && ui->LBGG->currentItem()->isSelected();
    ui->BtnEdit->setEnabled(selected);
    ui->BtnDel->setEnabled(selected);
}

void TFrmSPXXXX::btnaddClick()
{
    // Trimmed before the comparison, and specListed ignores case, so " 500G " is refused when
    // "500g" is in the list.
    const QString spec = ui->EDNewGG->text().trimmed();
    if (specListed(spec)) {
        refuse(SpecListed);
        return;
    }
    ui->LBGG->addItem(spec);
    ui->EDNewGG->clear();
    ui->EDNewGG->setFocus();
}

void TFrmSPXXXX::BtnEditClick()
{
    QListWidgetItem *item = ui->LBGG->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString spec = ui->EDNewGG->text().trimmed();
    if (specListed(spec)) {
        refuse(SpecListed);
        return;
    }
    item->setText(spec);
}

void TFrmSPXXXX::BtnDelClick()
{
    QListWidgetItem *item = ui->LBGG->currentItem();
    if (!item || !item->isSelected())
        return;
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    delete ui->LBGG->takeItem(ui->LBGG->row(item));
    // Qt makes a neighbour current once the item is gone. Without clearing the selection, pressing
    // F4 again could delete that neighbour unasked.
    ui->LBGG->clearSelection();
    updateSpecButtons();
}

// ---- code entry ----------------------------------------------------------------------

void TFrmSPXXXX::Com_numberEnter()
{
    const QString code = ui->Com_number->text().trimmed();
    if (code.isEmpty())
        return;
    // When editing, the lookup is skipped because it would overwrite the loaded row with values
    // from other rows.
    if (EditMode == 1) {
        ui->Com_productClass->setFocus();
        return;
    }
    // The order matters below: category and name come from the first row, while prices, maker and
    // note come from the last, which has the highest ID. With rows 3 and 8 for a code, the name is
    // that of 3 and the prices are those of 8.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 采购单价, 销售单价, 生产商, 备注 "
                                          "FROM spxx WHERE 商品编码 = ? ORDER BY ID"),
                           {code});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 7; ++i)
            r << q.value(i);
        rows << r;
    }
    ui->YYLbgg->clear();
    ui->LBGG->clear();
    if (rows.isEmpty()) {
        // The panel is hidden before the spec choice is set, because RGGGClick fits the window
        // height to the panels as they stand at that moment. The branch for several rows keeps the
        // same order.
        ui->YYPlgg->hide();
        setSpecChoice(0);
        ui->Com_product->clear();
        ui->Com_model->clear();
        ui->Edcgdj->clear();
        ui->Edxsdj->clear();
        ui->Com_Ghs->setEditText(QString());
        ui->memo_rk->clear();
        // An unknown code means new goods: the leftovers of an earlier lookup are gone, but the
        // category stays, and entry goes on there.
        ui->Com_productClass->setFocus();
        updateSpecButtons();
        return;
    }
    ui->Com_productClass->setEditText(rows.first()[0].toString());
    ui->Com_product->setText(rows.first()[1].toString());
    if (rows.size() == 1) {
        ui->YYPlgg->hide();
        setSpecChoice(0);
        ui->Com_model->setText(rows.first()[2].toString());
        ui->Com_model->setFocus();
    } else {
        // The registered specs go into YYLbgg for the user to see. The save reads LBGG, which was
        // emptied above, so they are not inserted again; setSpecChoice(1) also moves the focus to
        // the box for a new spec.
        ui->YYPlgg->show();
        setSpecChoice(1);
        ui->Com_model->clear();
        for (const QVariantList &r : rows)
            ui->YYLbgg->addItem(r[2].toString());
    }
    const QVariantList &last = rows.last();
    storednumber::show(ui->Edcgdj, last[3].toDouble());
    storednumber::show(ui->Edxsdj, last[4].toDouble());
    ui->Com_Ghs->setEditText(last[5].toString());
    ui->memo_rk->setPlainText(last[6].toString());
    updateSpecButtons();
}

// ---- save ----------------------------------------------------------------------------

void TFrmSPXXXX::refuse(const QString &text, QWidget *focus)
{
    ui::showMessage(text, QString(), this);
    if (focus)
        focus->setFocus();
}

void TFrmSPXXXX::SBSAVEClick()
{
    // Written ahead of the checks, so the box's state is stored even when the save is refused.
    IniFile ini;
    ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("lxbc"), ui->RBLXBC->isChecked());
    ini.sync();

    // A spec typed but not yet added to the list would otherwise be lost without a word. Text
    // already in the list passes, whatever its case or surrounding spaces.
    const QString typedSpec = ui->EDNewGG->text();
    if (!typedSpec.isEmpty() && !specListed(typedSpec.trimmed())) {
        refuse(QStringLiteral("录入的新商品规格:") + typedSpec +
               QStringLiteral("尚未增加到左边的规格列表中，请先按\"增加规格\"按钮！"));
        return;
    }
    const bool several = severalSpecs();
    if (several && ui->LBGG->count() == 0) {
        refuse(QStringLiteral("规格列表中还没有规格，请先录入新商品规格并按\"增加规格\"按钮！"), ui->EDNewGG);
        return;
    }
    const QString category = ui->Com_productClass->currentText().trimmed();
    const QString name = ui->Com_product->text().trimmed();
    const QString code = ui->Com_number->text().trimmed();
    if (category.isEmpty()) {
        refuse(QStringLiteral("商品大类不能为空！"));
        return;
    }
    if (name.isEmpty()) {
        refuse(QStringLiteral("商品名称不能为空！"));
        return;
    }
    if (code.isEmpty()) {
        refuse(QStringLiteral("商品编码不能为空！"));
        return;
    }
    // An empty price means 0. This has to come before the amounts are read, and it also covers a
    // purchase price the user cannot see.
    if (ui->Edcgdj->text().trimmed().isEmpty())
        ui->Edcgdj->setText(QStringLiteral("0"));
    if (ui->Edxsdj->text().trimmed().isEmpty())
        ui->Edxsdj->setText(QStringLiteral("0"));
    // A price is a money amount of 0 or above: a scanned code or a pasted "-5" is no price. A
    // typed one takes the decimals its side keeps: six for purchases, four for sales, which the
    // checkout books in ten-thousandths; a stored one left as shown stays as it is stored.
    const std::optional<double> purchasePrice = purchasing::boxAmount(ui->Edcgdj, Numbers::PurchaseDecimals);
    if (!purchasePrice) {
        refuse(Numbers::amountRefusal(ui->Edcgdj->text(), QStringLiteral("采购单价输入有误,应为合法的数字值"), Numbers::PurchaseDecimals),
               ui->Edcgdj);
        return;
    }
    const std::optional<double> salePrice = purchasing::boxAmount(ui->Edxsdj, Numbers::MoneyDecimals);
    if (!salePrice) {
        refuse(Numbers::amountRefusal(ui->Edxsdj->text(), QStringLiteral("销售单价输入有误,应为合法的数字值")), ui->Edxsdj);
        return;
    }
    const double purchase = *purchasePrice;
    const double sale = *salePrice;
    if (ui->Com_numbernbbm->text().trimmed().isEmpty()) {
        // The goods code stands in for the internal code only where the internal code's column
        // holds it: it is never cut to fit.
        const int room = textlimit::limitOf(ui->Com_numbernbbm);
        if (room > 0 && !textlimit::fits(ui->Com_number->text().trimmed(), room)) {
            refuse(textlimit::tooLong(QStringLiteral("商品内部编码"), room), ui->Com_numbernbbm);
            return;
        }
        ui->Com_numbernbbm->setText(ui->Com_number->text());
    }
    const QString internalCode = ui->Com_numbernbbm->text().trimmed();

    // The row being edited never counts against itself, so one other row is one too many.
    const std::optional<qint64> edited = EditMode == 1 ? std::optional<qint64>(EditRowId) : std::nullopt;
    // One entry for each row to be written. Outside the several-specs choice there is exactly one,
    // which may be empty.
    QStringList specs;
    if (several) {
        for (const QString &s : specList())
            specs << s.trimmed();
    } else {
        specs << ui->Com_model->text().trimmed();
    }
    // All specs are checked before any is written: if "S" is new and "M" is registered, neither is
    // inserted.
    for (const QString &spec : specs) {
        if (goodsrules::countSameKey({category, name, spec, code}, edited) > 0) {
            refuse(QStringLiteral("该商品(名称:") + name + QStringLiteral(" 规格:") + spec + QStringLiteral(")已登记存在！"));
            return;
        }
    }
    // The category and name go along with the code because goods that differ in spec share one
    // code; the insert below gives each spec the same code and internal code.
    if (goodsrules::countCodeHeldElsewhere(code, category, name, edited) > 0) {
        refuse(QStringLiteral("该商品编码已存在！"));
        ui->Com_number->clear();
        return;
    }
    if (goodsrules::countInternalCodeHeldElsewhere(internalCode, category, name, edited) > 0) {
        refuse(QStringLiteral("该商品内部编码已存在！"));
        ui->Com_numbernbbm->clear();
        return;
    }

    const QString maker = ui->Com_Ghs->currentText().trimmed();
    const QString note = ui->memo_rk->toPlainText();
    try {
        // The category, the goods rows and the carried key belong together. A DbError from any of
        // them skips commit() and ends in the message below, with the form still open and its
        // fields as typed.
        db::Transaction tx;
        goodsrules::ensureCategory(category);
        if (EditMode == 1) {
            // The old key has to be read before the UPDATE overwrites it, since carryGoodsKey
            // needs both the old and the new one. IFNULL turns missing parts into empty text.
            QSqlQuery old = db::exec(QStringLiteral("SELECT IFNULL(商品大类, ''), IFNULL(商品名称, ''), IFNULL(商品规格, ''), "
                                                    "IFNULL(商品编码, '') FROM spxx WHERE ID = ?"),
                                     {EditRowId});
            // The row may have been deleted while the form was open. The exception goes to the
            // catch below, so the user sees the general failure message and not this text.
            if (!old.next())
                throw DbError(QStringLiteral("商品记录已不存在"));
            const GoodsKey from{old.value(0).toString(), old.value(1).toString(), old.value(2).toString(),
                                old.value(3).toString()};
            const GoodsKey to{category, name, specs.first(), code};
            db::exec(QStringLiteral("UPDATE spxx SET 商品大类 = ?, pid = '1', 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, "
                                    "商品内部编码 = ?, 采购单价 = ?, 销售单价 = ?, 生产商 = ?, 备注 = ? WHERE ID = ?"),
                     {category, name, to.spec, code, internalCode, purchase, sale, maker, note, EditRowId});
            goodsrules::carryGoodsKey(from, to, EditRowId);
        } else {
            // Specs "S", "M" and "L" become three rows that differ in 商品规格 and share all the other
            // values.
            for (const QString &spec : specs)
                db::exec(QStringLiteral("INSERT INTO spxx (商品大类, pid, 商品名称, 商品规格, 商品编码, 商品内部编码, "
                                        "采购单价, 销售单价, 生产商, 备注) VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {category, name, spec, code, internalCode, purchase, sale, maker, note});
        }
        tx.commit();
    } catch (const DbError &) {
        refuse(QStringLiteral("数据处理失败！"));
        return;
    }
    m_lastSaveText = EditMode == 1 ? Changed : Registered;
    // Emitted after the commit, so whoever reloads the goods in answer finds the new state in the
    // table.
    Q_EMIT goodsSaved();

    if (EditMode == 0) {
        SavedCode = code;
        SavedCategory = category;
        // When several specs were registered at once, the first in the list is the one handed
        // back.
        SavedSpec = specs.first();
    }
    // Continuous adding keeps the form open and the category filled in, so the next item can go
    // into the same category. An edit closes the form whatever the box says.
    if (EditMode == 0 && ui->RBLXBC->isChecked()) {
        ui->Com_product->clear();
        ui->Com_model->clear();
        ui->Edcgdj->clear();
        ui->Edxsdj->clear();
        ui->LBGG->clear();
        ui->Com_Ghs->setEditText(QString());
        ui->memo_rk->clear();
        ui->YYPlgg->hide();
        ui->YYLbgg->clear();
        ui->Com_number->clear();
        ui->Com_numbernbbm->setText(goodsrules::NextInternalCode(5));
        fillChoices(); // a category or maker just added is offered for the next item
        updateSpecButtons();
        ui->Com_number->setFocus();
    } else {
        accept();
    }
    ui::showMessage(m_lastSaveText, QString(), this);
    // Text that passed the check at the top may still stand here. After continuous adding the spec
    // list is empty, so a leftover "500g" would no longer be found in it and the next save would
    // be refused.
    ui->EDNewGG->clear();
}

void TFrmSPXXXX::sbexitClick()
{
    // After a registration the Saved fields stay, so leaving continuous adding still reports the
    // last goods. In any other case they are emptied, and addGoods sees a cancelled form.
    if (m_lastSaveText != Registered) {
        SavedCode.clear();
        SavedCategory.clear();
        SavedSpec.clear();
    }
    // Calls the base class by name, because this class's own reject() leads back here and would
    // recurse without end.
    QDialog::reject();
}

// Qt calls reject() when the window is closed by its title bar, so that way out settles the Saved
// fields too.
void TFrmSPXXXX::reject() { sbexitClick(); }

// ---- keys ----------------------------------------------------------------------------

void TFrmSPXXXX::focusNextAfter(QWidget *current)
{
    const QList<QWidget *> order{ui->Com_productClass, ui->Com_product, ui->Com_model, ui->Edcgdj,    ui->Edxsdj,
                                 ui->Com_numbernbbm,   ui->Com_Ghs,     ui->memo_rk,   ui->Com_number};
    const int at = order.indexOf(current);
    if (at < 0)
        return;
    // Walks the fields as a ring, passing over those hidden or disabled. With the purchase price
    // hidden, Enter in Com_model (position 2) skips Edcgdj (3) and lands on Edxsdj (4); from the
    // note it goes round to the code. The last step reaches the starting field again, so the loop
    // ends even if no other field can take the focus.
    for (int step = 1; step <= order.size(); ++step) {
        QWidget *next = order[(at + step) % order.size()];
        if (next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus();
            return;
        }
    }
}

bool TFrmSPXXXX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A function key works just where its button could be clicked. The key is swallowed either
    // way, so it does not reach the field.
    auto clickIfOffered = [this](QPushButton *b) {
        if (b->isVisibleTo(this) && b->isEnabled())
            b->click();
    };
    switch (key->key()) {
    case Qt::Key_F2:
        clickIfOffered(ui->btnadd);
        return true;
    case Qt::Key_F3:
        clickIfOffered(ui->BtnEdit);
        return true;
    case Qt::Key_F4:
        clickIfOffered(ui->BtnDel);
        return true;
    case Qt::Key_F5:
        clickIfOffered(ui->SBSAVE);
        return true;
    case Qt::Key_Escape:
        ui->sbexit->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Keys typed in an editable combo box arrive from its inner line edit, while the focus
        // order lists the box itself, so the one is mapped to the other.
        QWidget *w = qobject_cast<QWidget *>(watched);
        if (w == ui->Com_productClass->lineEdit())
            w = ui->Com_productClass;
        else if (w == ui->Com_Ghs->lineEdit())
            w = ui->Com_Ghs;
        if (w == ui->Com_number) {
            // This runs straight from an event and not from a connected slot, so it needs its own
            // guard.
            guard::run([this] { Com_numberEnter(); });
            return true;
        }
        // Returning true keeps Enter from going further: it does not press a default button of the
        // dialog, and in the note it moves on instead of starting a new line.
        if (w == ui->Com_productClass || w == ui->Com_product || w == ui->Com_model || w == ui->Edcgdj || w == ui->Edxsdj ||
            w == ui->Com_numbernbbm || w == ui->Com_Ghs || w == ui->memo_rk) {
            focusNextAfter(w);
            return true;
        }
        // Buttons, lists and the box for a new spec keep Qt's usual handling of Enter.
        return QDialog::eventFilter(watched, event);
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
