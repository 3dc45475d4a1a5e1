/*
 * Lets the user find one member and hands back that member's card number. pickMember shows the
 * shared dialog; each showing starts with the full member list, and typing in the search box
 * reloads the grid with the matches. Button, double click and Enter all end in BtnxzhyClick, which
 * stores the card of the grid's current row in PickedCard and accepts. pickMember reads that field
 * after the dialog closes, so it must be set before accepting.
 */
#include "members/UfindHY.h"

#include "ui_UfindHY.h"

#include "members/datafailure.h"
#include "members/membersearch.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/sqlcondition.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace {

// The member columns under the titles openers know them by; the card passwords stay out.
const QString MemberColumns = QStringLiteral(
    "SELECT PeoHYId AS peoHYid, PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, PeoTel AS 联系电话, Peomobil AS 手机, "
    "Peosex AS 性别, PeoAddr AS 通讯地址, PeoHYdj AS 会员等级, PeoHYjf AS 会员积分, PeoHYczje AS 储值金额, "
    "PeoHYISSJ AS 自动升级, PeoHYJSR AS 介绍人, PeoHYJRRQ AS 加入日期, PeoHYzt AS 会员状态, PeoHYissx AS 是否失效, "
    "PeoHYsxrq AS 失效日期, PeoHYcsrq AS 出生日期, PeoCompanyname AS 单位信息, PeoEmail AS 电子邮箱, "
    "Peozjlx AS 证件类型, Peozjhm AS 证件号码, Peofax AS 传真, Peopostcode AS 邮编, Peojob AS 职务, PeoQQ AS QQMSN, "
    "Peowww AS 网址, Peoywy AS 业务员, PeoMemo AS 备注, PeoHYiscsrq AS 是否出生日期 FROM HYXX");

}

TFrmfindhy::TFrmfindhy(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmfindhy>())
{
    ui->setupUi(this);
    // The keys are caught on each of these controls, so Enter, Escape and F5 work whichever of
    // them has the focus.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->EdHY, ui->DBGridEh5, ui->btnALLHY, ui->Btnxzhy, ui->BtnCancel})
        w->installEventFilter(this);
    connect(ui->btnALLHY, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnALLHYClick(); }));
    connect(ui->EdHY, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EdHYChange(); }));
    connect(ui->DBGridEh5, &ListGrid::rowDoubleClicked, this, datafailure::guarded(this, [this] { BtnxzhyClick(); }));
    connect(ui->Btnxzhy, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BtnxzhyClick(); }));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmfindhy::~TFrmfindhy() = default;

TFrmfindhy &TFrmfindhy::instance() { return instances::get<TFrmfindhy>(); }

// Nothing comes back on cancel; otherwise the card is returned as BtnxzhyClick stored it.
std::optional<QString> TFrmfindhy::pickMember()
{
    TFrmfindhy &d = instance();
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.PickedCard;
}

void TFrmfindhy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a showing by the program starts afresh; restoring a minimized window keeps the current
    // search result.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

// Enter picks, Escape cancels and F5 lists all members again. These keys end here, so the focused
// control does not act on them too; other keys pass on, which keeps typing in the search box
// working.
bool TFrmfindhy::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        datafailure::runGuarded(this, [this] { BtnxzhyClick(); });
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F5:
        datafailure::runGuarded(this, [this] { btnALLHYClick(); });
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TFrmfindhy::FormShow()
{
    // The dialog is reused, so the card of the previous showing is dropped first.
    PickedCard.clear();
    btnALLHYClick();
    ui->EdHY->setFocus();
}

void TFrmfindhy::btnALLHYClick() { list(QString()); }

void TFrmfindhy::EdHYChange() { list(ui->EdHY->text()); }

// An empty search loads all members in ID order; other text goes to membersearch, which builds the
// statement on the same columns, so both results carry the same titles.
void TFrmfindhy::list(const QString &search)
{
    ListGrid *grid = ui->DBGridEh5;
    if (!datafailure::run(
            [&] {
                if (search.isEmpty()) {
                    grid->load(MemberColumns + QStringLiteral(" ORDER BY PeoHYId"));
                } else {
                    const membersearch::Statement found = membersearch::statement(MemberColumns, search);
                    grid->load(found.sql, found.values, QStringList(), found.totals());
                }
            },
            this)) {
        // After a failed load the old rows are removed, so that they are not taken for the result
        // of the new search.
        grid->clear();
        return;
    }
    // Columns are addressed by the titles given in MemberColumns; an alias changed there must
    // change here and in BtnxzhyClick as well.
    grid->setColumnHidden(QStringLiteral("peoHYid"), true);
    grid->setColumnHidden(QStringLiteral("备注"), true);
    // The grid's cursor starts on the first member, so Enter in the search box picks it.
    grid->selectRow(0, false);
}

// Takes the grid's current row, not a clicked one, which lets a key press and a double click share
// this handler.
void TFrmfindhy::BtnxzhyClick()
{
    PickedCard = ui->DBGridEh5->currentValue(QStringLiteral("会员卡号")).toString();
    accept();
}
