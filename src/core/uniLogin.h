// The login window: the program's main form, which lists the operators, checks a login
// and opens the main window; closing it ends the program.
#pragma once
#include <QDialog>
#include <memory>

class TFrm_shopmanage;

namespace Ui {
class Tfrmhylogin;
}

class Tfrmhylogin : public QDialog {
    Q_OBJECT
public:
    // Creating the login window starts the program (database file, connection, schema).
    explicit Tfrmhylogin(QWidget *parent = nullptr);
    ~Tfrmhylogin() override;

    // The login id: the trimmed text of the user box.
    QString loginId() const;
    bool databaseReady() const { return m_databaseReady; }
    TFrm_shopmanage *mainWindow() const { return m_main; }

    const Ui::Tfrmhylogin &form() const { return *ui; }

    void FormShow();
    void Button_inClick();

Q_SIGNALS:
    // The login window has closed and the program's end has run.
    void programEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::Tfrmhylogin> ui;
    bool m_databaseReady = false;
    bool m_ended = false;
    TFrm_shopmanage *m_main = nullptr;
};
