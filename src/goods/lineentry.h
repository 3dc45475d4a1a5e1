// What the entries of the purchase page and of the sales page share: the main window they
// follow, the line last copied in from the list, the goods boxes with the goods picker, and
// the refusal of an entry that does not check out.
#pragma once
#include "goods/stock.h"

#include <QDate>
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TFrm_shopmanage;

class LineEntry : public QWidget {
    Q_OBJECT
public:
    // What a line entry says of a typed quantity (`caption` names its box: "进货数量",
    // "出货数量"): nothing when it is a quantity a line takes; "…输入有误,应为数字！" for a text
    // that is no number; quantityRangeText for a number out of range. Every window that takes
    // a line's quantity tells it so.
    static QString quantityRefusal(const QString &typed, const QString &caption);
    // The message of a typed number that is not a quantity a line takes: above 0 and at most
    // the largest quantity.
    static QString quantityRangeText(const QString &caption);

    // The main window whose mode, operator and rights the entry follows; set once by the page
    // before the entry is used.
    virtual void attach(TFrm_shopmanage &main);

    // The line last copied into the entry from the list: what an edit rewrites (0: none).
    qint64 EntryRowId = 0;
    // A list line is being copied into the entry; the change handlers do nothing meanwhile.
    bool RowLoading = false;
    // The stock of the chosen goods item, empty when it is not known.
    QString CurrentStock;

    // What became of an add or an edit. ReturnShown: nothing done, the entry shows a return
    // while the page is in its other mode (the page asks whether to go to its return mode).
    struct Outcome {
        enum Kind { Refused, Stored, ReturnShown } kind = Refused;
        qint64 id = 0; // the line stored
    };
    virtual Outcome add() = 0;
    virtual Outcome edit() = 0;
    // Ready for the next line after a save.
    virtual void reset() = 0;
    // Copies a list line into the entry (`value` reads the line's columns by name). False
    // when the line has no goods code and nothing was copied.
    virtual bool loadRow(const std::function<QVariant(const QString &)> &value) = 0;

protected:
    explicit LineEntry(QWidget *parent);

    // The goods code box, the category and name found for it, and the box of its specs.
    struct GoodsBoxes {
        QComboBox *code = nullptr;
        QLabel *category = nullptr;
        QLabel *name = nullptr;
        QComboBox *spec = nullptr;
    };
    // Called once by the entry after its form is set up.
    void setGoodsBoxes(const GoodsBoxes &boxes);

    TFrm_shopmanage &main() const;
    // The goods of the entry as a line stores them (trimmed).
    stock::GoodsKey enteredGoods() const;
    // The goods list as a picker with the operator's rights over goods, prices and workbooks;
    // the code picked goes into the code box and its spec is chosen.
    void pickGoods(bool salesSide);
    // An item of the code box's own list chosen: the box is emptied, then item 0 adds a new
    // goods item (`addGoods`) and item 1 opens the picker.
    void goodsItemChosen(int item, bool salesSide, const std::function<void()> &addGoods);
    // Chooses a spec of the goods in the spec box as a pick or a new goods item brings it.
    virtual void selectSpec(const QString &spec) = 0;

    // Whether the event is Enter pressed without Ctrl or Alt (Enter moves on along the entry).
    static bool plainEnter(const QEvent *event);
    // Runs `handler` (inside the error guard) for a focus change the operator made, not one of
    // the window or of a popup, and not while such a handler runs: a message box it shows moves
    // the focus again.
    void onOperatorFocus(const QEvent *event, const std::function<void()> &handler);

    // Tells the operator why the entry is refused and puts the focus on the field; converts
    // to the empty result of the check.
    static std::nullopt_t refuse(const QString &text, QWidget *focus = nullptr);

    // The quantity a line saves from its box (`caption` names it: "进货数量"): the stored
    // number while the box still shows it, else the typed number when it is a quantity a line
    // takes. Refused otherwise, with quantityRefusal's message.
    std::optional<double> checkedQuantity(QLineEdit *box, const QString &caption);

    // The date of a list line copied in (`stored`, as the line keeps it: a time with it, or
    // another form of it): the date box shows its day (today when it has none), and the entry
    // keeps the stored text for an edit that leaves that day.
    void showStoredDate(QDateEdit *box, const QVariant &stored);
    // What an edit writes for the date while `day` is shown: the stored text of the line copied
    // in while the box still shows its day; empty (the day is written) once the operator chose
    // another day, or when no line was copied in.
    QString storedDateFor(const QDate &day) const;
    void forgetStoredDate();

    // A check of an amount box as it is typed or left: true when the text is a number for
    // `read` (or still being typed). A refused text is told with `message` and the focus goes
    // back to the box, once: the same text refused again (the box left after its change was
    // refused) is not told twice.
    bool checkTyped(QLineEdit *box, const std::function<bool(const QString &)> &read, const QString &message);

private:
    TFrm_shopmanage *m_main = nullptr;
    GoodsBoxes m_goods;
    bool m_inFocusHandler = false;
    // The text each amount box was last refused for as it was typed or left.
    QHash<const QLineEdit *, QString> m_toldText;
    // The date of the line copied in as it is stored, and the day the date box showed for it.
    QString m_storedDate;
    QDate m_storedDay;
};
