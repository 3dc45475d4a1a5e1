// The gift item dialog "赠品设置": registers a goods item of the catalogue as a gift with the
// points one piece costs, or changes a registered gift. The code field takes a goods code or
// an internal code (replaced by its goods code); new goods can be registered from here.
//
// Openers (the gifts tab of the member settings window, the gift list window):
//
//     if (TFrmzpxf::addGift(CanEditGoods)) …                 // a gift was stored
//     if (TFrmzpxf::editGift(id, "该赠品赠送一件需", CanEditGoods)) …
//
// OK checks and stores: a code and spec pair registered already is refused, so are points
// that are not a number of 0 or more; the dialog then stays open.
#pragma once
#include "members/gifts.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmzpxf;
}

class TFrmzpxf : public QDialog {
    Q_OBJECT
public:
    explicit TFrmzpxf(QWidget *parent = nullptr);
    ~TFrmzpxf() override;

    // The one dialog, made on first use.
    static TFrmzpxf &instance();

    // Adds a gift; true when one was stored.
    static bool addGift(bool canEditGoods);
    // Which checks an edit makes: those of the member settings' gift tab (a code and spec
    // registered by another gift is refused) or those of the gift list window (an unchanged
    // save is refused as registered too, and ends the edit).
    enum class EditRules { SettingsTab, GiftList };
    // Changes the gift row `id`; `prompt` is the text before the points. True when stored.
    static bool editGift(qint64 id, const QString &prompt, bool canEditGoods, EditRules rules = EditRules::SettingsTab);

    const Ui::TFrmzpxf &form() const { return *ui; }

    // The operator may register goods (handed on to the goods picker).
    bool CanEditGoods = false;

    // The gift as the controls hold it (points as typed).
    gifts::Gift shownGift() const;

    // ---- handlers ----------------------------------------------------------------------
    void Com_numberChange();
    // An item of the code list chosen: 0 new goods, 1 a registered goods item.
    void Com_numberClick(int item);
    void Com_modelChange();
    void BtnaddxsspClick();
    void BTNCGFINDCODEClick();
    void Button_inClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare(const QString &prompt, bool canEditGoods);
    void setCode(const QString &code);
    void selectSpec(const QString &spec);
    bool isListItem(const QString &text) const;

    std::unique_ptr<Ui::TFrmzpxf> ui;
    QString m_codeText;               // the code as last typed or set
    std::optional<qint64> m_editId;   // the row an edit changes; none when adding
    std::optional<gifts::Gift> m_before; // that row as it was stored
    EditRules m_rules = EditRules::SettingsTab;
};
