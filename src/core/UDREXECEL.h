// The workbook import window "导入Execel": the opener names the target through a template
// query and the mode flags; the window reads the chosen workbook, imports its rows in one
// transaction and leaves an import report.
//
// Openers:
//
//     TFrmDREXECEL &w = FrmDREXECEL();
//     w.TemplateSql = "select top 1 商品大类,商品名称,… from spxx";
//     w.ModuleCaption = "商品管理";
//     w.GoodsMode = true; w.MemberMode = w.RecordMode = w.ReturnMode = false; w.PartyType = 0;
//     if (ui::runModal(w) == QDialog::Accepted) … reload the list
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmDREXECEL;
}
class ListModel;

class TFrmDREXECEL : public QDialog {
    Q_OBJECT
public:
    static TFrmDREXECEL &instance();

    explicit TFrmDREXECEL(QWidget *parent = nullptr);
    ~TFrmDREXECEL() override;

    const Ui::TFrmDREXECEL &form() const { return *ui; }

    // ---- set by the opener before every showing -------------------------------------------
    QString TemplateSql;
    QString ModuleCaption;
    bool GoodsMode = false;
    bool MemberMode = false;
    bool RecordMode = false;
    bool ReturnMode = false;
    int PartyType = 0;

    // All seven at once (the flags not given false, PartyType 0).
    void setTarget(const QString &templateSql, const QString &moduleCaption, bool goods, bool member, bool record, bool ret,
                   int partyType);

    void FormShow();
    void spSkinButton1Click(); // "选择"
    void BtDRExcClick();       // "导入"
    void EXCELDEMOClick();     // "EXCEL参考样式"
    void BTDRBGClick();        // "导入报告"
    void spSkinButton11Click(); // "关闭"

    bool importing() const { return m_importing; }

    // While it reads and imports, the window answers every 40 ms; tests that need it to
    // answer before every row set 0 (negative: back to 40).
    static void setPumpIntervalMs(int ms);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void runImport();
    void gauge(int value);

    std::unique_ptr<Ui::TFrmDREXECEL> ui;
    std::unique_ptr<ListModel> m_sample;
    bool m_importing = false;
};

inline TFrmDREXECEL &FrmDREXECEL() { return TFrmDREXECEL::instance(); }
