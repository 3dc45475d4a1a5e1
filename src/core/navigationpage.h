// The main window's navigation page "界面导航": a welcome line and one large button for
// each of the working windows; the main window runs each button's entry.
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class NavigationPage;
}

class NavigationPage : public QWidget {
    Q_OBJECT
public:
    explicit NavigationPage(QWidget *parent = nullptr);
    ~NavigationPage() override;

    const Ui::NavigationPage &form() const { return *ui; }

    // Puts the focus on "会员消费", the counter's everyday entry.
    void focusFirst();

private:
    std::unique_ptr<Ui::NavigationPage> ui;
};
