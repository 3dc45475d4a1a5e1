// A fresh database with the seed goods (酒/青山老窖, 饮料/清心绿茶, 衣服/运动上衣 and
// 休闲运动裤) and the goods editor dropped after each test.
#pragma once
#include "goods/USPXXXX.h"
#include "platform/database.h"
#include "support/fixture.h"
#include "ui_USPXXXX.h"

#include <functional>

class GoodsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    void TearDown() override
    {
        TFrmSPXXXX::resetInstance();
        ProgramFolderTest::TearDown();
    }

    // Opens the goods editor modally and works it with `script` while it is shown.
    int runEditor(const std::function<void(TFrmSPXXXX &)> &script, const std::function<int(TFrmSPXXXX &)> &open)
    {
        TFrmSPXXXX &editor = TFrmSPXXXX::instance();
        ui->dialogs[QStringLiteral("FrmSPXXXX")] = [&](QDialog &) {
            script(editor);
            return editor.result();
        };
        return open(editor);
    }

    // The texts of the message boxes shown, in order.
    QStringList messages() const { return ui->messages(); }

    static int count(const QString &sql, const QVariantList &values = {})
    {
        return db::scalar(sql, values).toInt();
    }
};
