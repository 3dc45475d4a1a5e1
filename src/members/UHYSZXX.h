// The level dialog "会员等级设置": one member level typed in (add) or changed (edit), its name,
// points band and price multiplier checked against the other levels before it closes with OK.
//
// Openers (the member settings window's level tab and member management's level list):
//
//     if (TFrmHYDJSZXX::addLevel(this)) reloadLevels();        // "增加成功！" shown
//     if (TFrmHYDJSZXX::editLevel(id, this)) reloadLevels();   // "修改成功！" shown
//
// Both write the level themselves (an edit carries a new name into the members holding the
// old one, in the same transaction) and tell the operator; false means nothing was written.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmHYDJSZXX;
}

class TFrmHYDJSZXX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHYDJSZXX(QWidget *parent = nullptr);
    ~TFrmHYDJSZXX() override;

    // The one level dialog, made on first use.
    static TFrmHYDJSZXX &instance();

    static bool addLevel(QWidget *parent = nullptr);
    static bool editLevel(qint64 levelId, QWidget *parent = nullptr);

    const Ui::TFrmHYDJSZXX &form() const { return *ui; }

    // ---- set by the opener before each showing -----------------------------------------
    int EditMode = 0;        // 0 add, 1 edit
    QString EditedLevelName; // the level being edited; empty when adding

    // ---- handlers ----------------------------------------------------------------------
    void sbokClick();
    // The multiplier field left for another field: its text checked, the operator told.
    void EdzklExit();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmHYDJSZXX> ui;
    // The name and bounds as the opener put them in, for the save to compare against.
    QString m_shownName, m_shownLow, m_shownHigh;
};
