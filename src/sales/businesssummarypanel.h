// The lower half of the income and expense page: the business summary of a chosen period in
// one row, run when the page is shown, after each journal entry and on "查询".
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class BusinessSummaryPanel;
}

class BusinessSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit BusinessSummaryPanel(QWidget *parent = nullptr);
    ~BusinessSummaryPanel() override;

    const Ui::BusinessSummaryPanel &form() const { return *ui; }

    // The page is shown: the period's controls set up again, then the summary.
    void pageShow();
    // "查询": the summary of the chosen period; a wrong month or year is told and the last
    // result stays.
    void runQuery();

private:
    std::unique_ptr<Ui::BusinessSummaryPanel> ui;
};
