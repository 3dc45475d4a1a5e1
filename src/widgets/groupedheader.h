// A column header with grouped titles: a title "员工享有权限|库存查看" is drawn as the group
// "员工享有权限" over the neighbouring columns of the same group, with "库存查看" below it;
// a title without "|" takes the header's full height.
#pragma once
#include <QHeaderView>

class GroupedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GroupedHeader(QWidget *parent = nullptr);

    // The two parts of a title ("" as group when it has none).
    static QString groupOf(const QString &title);
    static QString captionOf(const QString &title);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString title(int logicalIndex) const;
};
