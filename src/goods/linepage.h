// What the purchase page and the sales page share: the main window's page they fill, the
// handlers of other windows behind their buttons, and the commands on the lines of the list:
// a line added, the lines chosen deleted, a line clicked into the entry, an operator barred
// from editing and deleting, and the function keys that stand for buttons.
#pragma once
#include "goods/lineentry.h"

#include <QWidget>
#include <functional>

class LineList;
class QAbstractButton;
class TFrm_shopmanage;

class LinePage : public QWidget {
    Q_OBJECT
protected:
    // Fills the main window's page `page`.
    LinePage(TFrm_shopmanage &main, QWidget &page);

    // The page's entry and list and its edit and delete buttons, and what the operator is
    // told after lines were deleted.
    struct Parts {
        LineEntry *entry = nullptr;
        LineList *list = nullptr;
        QAbstractButton *edit = nullptr;
        QAbstractButton *remove = nullptr;
        QString deleted;
    };
    // Called once by the page after its form is set up.
    void setUp(const Parts &parts);

    // A handler of another window run through the main window, when there is one.
    void runHook(const QString &handler);
    // No line chosen any more: edit and delete off, the entry forgets the line.
    virtual void releaseLine();
    // An operator barred from editing and deleting: `button` goes off and he is told; true then.
    bool barred(QAbstractButton *button);
    // Whether an add or an edit stored its line. When the entry showed a return in the page's
    // other mode, the operator is asked `question`: Yes runs `toReturns`, No `otherwise`.
    bool stored(const LineEntry::Outcome &done, const QString &question, const std::function<void()> &toReturns,
                const std::function<void()> &otherwise = {});
    // A line stored by an add: the operator is told `stored`, the line comes into the list, no
    // line is chosen, the search panel closes and the entry is ready for the next line.
    void lineAdded(const QString &stored, qint64 id);
    // The delete button: the lines chosen in the list deleted after asking.
    void deleteChosen();
    // A list line clicked: copied into the entry, ready to be edited or deleted.
    void lineClicked(int row);
    // A function key's button pressed; nothing while it is disabled. True: the key is handled.
    static bool press(QAbstractButton *button);

    TFrm_shopmanage &m_main;

private:
    Parts m_parts;
};
