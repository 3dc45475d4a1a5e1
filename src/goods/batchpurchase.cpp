#include "goods/batchpurchase.h"

#include "core/tillwick.h"
#include "goods/batchbill.h"
#include "goods/purchaseentry.h"
#include "goods/purchaselist.h"
#include "goods/purchasepage.h"
#include "goods/purchaseslip.h"
#include "goods/upljh.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>

namespace {

// A batch form made afresh, with the operator's rights.
TFpljh &freshForm(TFrm_shopmanage &main)
{
    instances::drop<TFpljh>();
    TFpljh &form = instances::get<TFpljh>();
    form.CanEditGoods = main.CanEditGoods;
    form.HidePurchasePrice = main.HidePurchasePrice;
    form.OperatorName = main.OperatorName;
    form.LockHandler = main.LockHandler;
    form.Commit = [](const batchbill::Bill &bill) { batchbill::commit(bill); };
    return form;
}

// The purchase list as the commit left it: the bill's lines come in, the list's statement is
// read again from its first screenful.
void refreshPage(TFrm_shopmanage &main)
{
    if (PurchasePage *page = PurchasePage::of(main))
        page->list().reloadList();
}

}

void batchpurchase::CGADDPLMenuClick(TFrm_shopmanage &main)
{
    // A day without numbers left opens no form.
    main.NewBillNo = batchbill::NextBillNumber();
    TFpljh &form = freshForm(main);
    form.PurchaseMode = main.PurchaseMode == 2 ? 2 : 1;
    form.EditMode = false;
    form.BillNumber = main.NewBillNo;
    if (ui::runModal(form) != QDialog::Accepted)
        return; // the staged lines stay under their number, which is not given again
    refreshPage(main);
    // Read afresh: the form's check box writes the choice through a settings object of its own.
    if (IniFile().readBool(QStringLiteral("Sys"), QStringLiteral("CGDJDY"), false)) {
        purchaseslip::BillSlip slip;
        slip.bill = form.Collected.number;
        slip.returns = form.Collected.returns;
        slip.supplier = form.Collected.supplier;
        slip.operatorName = main.OperatorName;
        slip.hidePurchasePrices = main.HidePurchasePrice;
        purchaseslip::PrintBillSlip(slip);
    }
}

void batchpurchase::CGEDITPLMenuClick(TFrm_shopmanage &main)
{
    if (main.NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"));
        return;
    }
    PurchasePage *page = PurchasePage::of(main);
    if (!page)
        return;
    const ListGrid *list = page->list().grid();
    const int row = list->currentRow();
    if (row < 0 || row >= list->rowCount())
        return; // no line chosen: nothing to edit
    const qint64 lineId = list->value(row, QStringLiteral("id")).toLongLong();
    QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(单据号, ''), IFNULL(供货商, ''), IFNULL(备注, ''), 入库日期, "
                                          "IFNULL(入库数量, 0) FROM ypRk WHERE ID = ?"),
                           {lineId});
    if (!q.next())
        return;
    QString bill = q.value(0).toString().trimmed();
    const int mode = main.PurchaseMode == 2 || q.value(4).toDouble() < 0 ? 2 : 1;

    TFpljh &form = freshForm(main);
    form.EditMode = true;
    form.PurchaseMode = mode;
    form.BillSupplier = q.value(1).toString();
    form.BillRemark = q.value(2).toString();
    form.BillDate = q.value(3).toString();
    // A line entered singly becomes a bill of its own for the edit; a cancel gives the number back.
    bool newlyGiven = false;
    if (bill.isEmpty()) {
        bill = batchbill::NextBillNumber();
        main.NewBillNo = bill;
        batchbill::setLineBillNumber(lineId, bill);
        newlyGiven = true;
    }
    form.BillNumber = bill;
    const int result = ui::runModal(form);
    if (result == QDialog::Accepted)
        refreshPage(main);
    else if (newlyGiven)
        batchbill::takeNumberBack(lineId, bill);
    page->entry().reset();
    page->entry().clearSupplier();
}
