// The gift item dialog "赠品设置".
#include "members/Uzpxf.h"

#include "ui_Uzpxf.h"

#include "goods/USPXX.h"
#include "goods/USPXXXX.h"
#include "core/startup.h"
#include "goods/amountkeys.h"
#include "members/datafailure.h"
#include "platform/numbers.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Positions of the two fixed entries in the list of Com_number. isListItem reads their texts by
// these positions and Com_numberClick receives them, so they must follow the order in the form.
enum CodeItem { NewGoods = 0, RegisteredGoods = 1 };
}

TFrmzpxf::TFrmzpxf(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmzpxf>())
{
    ui->setupUi(this);
    QComboBox *code = ui->Com_number;
    code->lineEdit()->setMaxLength(30);
    code->setCompleter(nullptr); // a code is never completed into one of the two list items
    // The box starts with no entry chosen and no text. This runs before the connections below, so
    // no handler sees these changes.
    code->setCurrentIndex(-1);
    code->setEditText(QString());
    AmountKeys::install(ui->edxfjf);
    // A text pasted longer than the box is refused with the points' message, never cut.
    textlimit::refuseLongPastes(ui->edxfjf, gifts::wrongPointsText());
    // These are the fields where eventFilter gives the Enter key its own meaning.
    for (QWidget *w : std::initializer_list<QWidget *>{code, ui->Com_model, ui->edxfjf})
        w->installEventFilter(this);

    connect(code, &QComboBox::editTextChanged, this, datafailure::guarded(this, [this] { Com_numberChange(); }));
    // activated comes only from a choice by the operator, so the index changes made in code do not
    // open a goods window.
    connect(code, &QComboBox::activated, this, datafailure::guarded(this, [this](int item) { Com_numberClick(item); }));
    connect(ui->Com_model, &QComboBox::currentIndexChanged, this, datafailure::guarded(this, [this] { Com_modelChange(); }));
    connect(ui->Btnaddxssp, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BtnaddxsspClick(); }));
    connect(ui->BTNCGFINDCODE, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNCGFINDCODEClick(); }));
    connect(ui->Button_in, &QPushButton::clicked, this, datafailure::guarded(this, [this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmzpxf::~TFrmzpxf() = default;

TFrmzpxf &TFrmzpxf::instance() { return instances::get<TFrmzpxf>(); }

void TFrmzpxf::prepare(const QString &prompt, bool canEditGoods)
{
    setWindowTitle(QStringLiteral("赠品设置"));
    ui->lbl1->setText(prompt);
    CanEditGoods = canEditGoods;
    ui->Com_number->setFocus();
}

bool TFrmzpxf::addGift(bool canEditGoods)
{
    TFrmzpxf &d = instance();
    // The dialog is shared between uses. An ID left from an earlier edit would make Button_inClick
    // overwrite that gift instead of adding one.
    d.m_editId.reset();
    d.m_before.reset();
    d.setCode(QString());
    d.ui->edxfjf->setText(QStringLiteral("1"));
    d.prepare(QStringLiteral("该商品赠送一件需"), canEditGoods);
    return ui::runModal(d) == QDialog::Accepted;
}

bool TFrmzpxf::editGift(qint64 id, const QString &prompt, bool canEditGoods, EditRules rules)
{
    TFrmzpxf &d = instance();
    // A gift deleted meanwhile gives false without opening the dialog, and the shared state is
    // left untouched.
    const std::optional<gifts::Gift> gift = gifts::giftById(id);
    if (!gift)
        return false;
    d.m_editId = id;
    d.m_before = gift;
    d.m_rules = rules;
    // The code goes first because it refills the list of specs; set the other way round, the
    // chosen spec would be cleared again.
    d.setCode(gift->code);
    d.selectSpec(gift->spec);
    // gifts.cpp compares the box with this same shownStored text to recognise points left
    // unchanged, so both places must format alike.
    d.ui->edxfjf->setText(Numbers::shownStored(gift->points));
    d.prepare(prompt, canEditGoods);
    return ui::runModal(d) == QDialog::Accepted;
}

gifts::Gift TFrmzpxf::shownGift() const
{
    return {ui->Com_productClass->text(), ui->Com_product->text(), ui->Com_model->currentText(),
            ui->Com_number->currentText(), ui->edxfjf->text()};
}

bool TFrmzpxf::isListItem(const QString &text) const
{
    return text == ui->Com_number->itemText(NewGoods) || text == ui->Com_number->itemText(RegisteredGoods);
}

void TFrmzpxf::setCode(const QString &code)
{
    {
        // Signals are held back so that Com_numberChange runs once, by the direct call below, and
        // not for each step. The index is reset before the text is set because resetting it
        // empties the edit field.
        const QSignalBlocker block(ui->Com_number);
        ui->Com_number->setCurrentIndex(-1);
        ui->Com_number->setEditText(code);
    }
    Com_numberChange(); // also when the code is the one shown already
}

void TFrmzpxf::selectSpec(const QString &spec)
{
    QComboBox *specs = ui->Com_model;
    // With no choice of specs, the given one replaces the list, even if the catalogue has another.
    // Goods with the single spec "500ml" and a gift stored with "400ml" show "400ml".
    if (specs->count() < 2) {
        const QSignalBlocker block(specs);
        specs->clear();
        specs->addItem(spec);
    }
    const int i = specs->findText(spec, Qt::MatchFixedString); // without regard to case, as stored
    // A changed index fires Com_modelChange through its signal. When the index stays, no signal
    // comes, so the stock is refreshed by a direct call.
    if (i >= 0 && i != specs->currentIndex())
        specs->setCurrentIndex(i);
    else
        Com_modelChange();
}

void TFrmzpxf::Com_numberChange()
{
    const QString text = ui->Com_number->currentText();
    if (isListItem(text))
        return; // an item being chosen: its handler runs next
    // Kept untrimmed, so that Com_numberClick can put back exactly what was typed.
    m_codeText = text;
    // The old goods are cleared before the lookup. An unknown code thus leaves the category empty,
    // which Com_modelChange and Button_inClick read as "no goods chosen".
    ui->Com_productClass->clear();
    ui->Com_product->clear();
    {
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
    }
    ui->Labkc->clear();
    const std::optional<gifts::Goods> goods = gifts::findGoods(text.trimmed());
    if (!goods)
        return;
    // Replacing the text fires editTextChanged and runs this method again with the goods code.
    // That inner call fills the fields, so the outer one has nothing left to do.
    if (goods->code != text) {
        // An internal code (or the code with blanks around it): the goods code takes its place.
        ui->Com_number->setEditText(goods->code);
        return;
    }
    ui->Com_productClass->setText(goods->category);
    ui->Com_product->setText(goods->name);
    {
        // Blocked so that filling the list does not query the stock; the call below does it once.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->addItems(goods->specs);
        ui->Com_model->setCurrentIndex(0);
    }
    Com_modelChange();
}

void TFrmzpxf::Com_numberClick(int item)
{
    if (item != NewGoods && item != RegisteredGoods)
        return;
    {
        // The item's text never stands as a code: the code typed before comes back.
        const QSignalBlocker block(ui->Com_number);
        ui->Com_number->setCurrentIndex(-1);
        ui->Com_number->setEditText(m_codeText);
    }
    if (item == NewGoods)
        BtnaddxsspClick();
    else
        BTNCGFINDCODEClick();
}

void TFrmzpxf::Com_modelChange()
{
    if (ui->Com_productClass->text().isEmpty()) {
        ui->Labkc->clear();
        return;
    }
    const double stock = gifts::stockShown(shownGift());
    ui->Labkc->setText(Numbers::plainText(stock));
    // A stock of exactly 0 is shown in red, like a negative one.
    ui->Labkc->setStyleSheet(stock > 0 ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

void TFrmzpxf::BtnaddxsspClick()
{
    if (!CanEditGoods) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    const std::optional<TFrmSPXXXX::Added> added = TFrmSPXXXX::addGoods(4, false);
    // When nothing was added, the goods shown before stay as they are.
    if (!added)
        return;
    setCode(added->code);
    selectSpec(added->spec);
}

void TFrmzpxf::BTNCGFINDCODEClick()
{
    TFrmSPXX::Options options;
    options.salesSide = true;
    options.canEditGoods = CanEditGoods;
    const std::optional<TFrmSPXX::Pick> pick = TFrmSPXX::pickGoods(options);
    // A pick without a code is ignored, as setCode would clear the goods shown.
    if (!pick || pick->code.isEmpty())
        return;
    setCode(pick->code);
    selectSpec(pick->spec);
}

void TFrmzpxf::Button_inClick()
{
    if (ui->Com_productClass->text().isEmpty()) {
        ui::showMessage(QStringLiteral("尚未输入或选中商品！"), QString(), this);
        ui->Com_number->setFocus();
        return;
    }
    // The checks below take this gift by reference and, when they pass, replace the typed points
    // with the text to be stored. Saving must therefore come after them.
    gifts::Gift gift = shownGift();
    // The stricter checks need the stored gift to compare with, so adding always takes
    // gifts::refusal, whatever m_rules holds from an earlier edit.
    const bool listEdit = m_editId && m_before && m_rules == EditRules::GiftList;
    const QString refusal = listEdit ? gifts::listEditRefusal(gift, ui->edxfjf->text(), *m_before)
                                     : gifts::refusal(gift, ui->edxfjf->text(), m_editId, m_before);
    if (!refusal.isEmpty()) {
        // The duplicate is a plain notice under the program's title.
        const bool duplicate = refusal == gifts::duplicateText();
        ui::showMessage(refusal, duplicate ? startup::programTitle() : QString(), this);
        // A save of the gift as it stands ends here: nothing is stored.
        if (listEdit && duplicate && gifts::sameKey(gift, *m_before)) {
            reject();
            return;
        }
        (duplicate ? static_cast<QWidget *>(ui->Com_model) : ui->edxfjf)->setFocus();
        return;
    }
    // A database error is reported and gives false; the dialog then stays open with the input.
    const bool saved = datafailure::run(
        [&] {
            if (m_editId)
                gifts::change(*m_editId, gift);
            else
                gifts::add(gift);
        },
        this);
    if (saved)
        accept();
}

bool TFrmzpxf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter walks from code to spec to points and confirms there. The key is consumed, so
        // QDialog does not press its default button on the way.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // This call does not come through connect(), so it needs its own guard around the
            // handler.
            if (watched == ui->edxfjf)
                datafailure::runGuarded(this, [this] { Button_inClick(); });
            else
                (watched == ui->Com_number ? static_cast<QWidget *>(ui->Com_model) : ui->edxfjf)->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
