// How the list grid draws and edits its cells beyond plain text: the cells of a button column
// show a drop-down button at their right, whose click is reported instead of starting an edit,
// and the editor of a typed cell is handed to the grid's owner to set up (a key filter).
#pragma once
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

class QLineEdit;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject *parent);

    // The columns whose cells show the button.
    QSet<int> buttonColumns;
    // Run for each editor made for a typed cell, with the cell's column.
    std::function<void(QLineEdit *editor, int column)> editorSetup;

    // Where the button sits in a cell: its right end, as wide as a combo box's arrow.
    static QRect buttonRect(const QRect &cell, const QWidget *widget);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A button cell is wider by its button, so that its text shows whole beside it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

Q_SIGNALS:
    // The button of a cell was clicked (on the mouse button's release over it).
    void buttonClicked(const QModelIndex &index);

private:
    bool hasButton(const QModelIndex &index) const { return index.isValid() && buttonColumns.contains(index.column()); }
};
