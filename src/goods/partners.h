// Customers, suppliers and other partners in KhGHS: their kinds, the uniqueness of a short
// name within one kind, and the statements that add, change, remove and list them.
#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace partners {

// Peotype: 1 customer, 2 supplier, 3 other partner.
enum Type { Customer = 1, Supplier = 2, Counterpart = 3 };

// "客户", "供货商" or "往来单位".
QString typeWord(int type);
// The kind a word stands for: "供货商" 2, "往来单位" 3, "客户" or anything else 1.
int typeOfWord(const QString &word);
// The grid layout file of the kind in hyplcolumn: khcolumn.ini, ghscolumn.ini, wldwcolumn.ini.
QString layoutFile(int type);

// The longest address and note a partner row keeps (PeoAddr, PeoMemo).
inline constexpr int AddressLength = 60;
inline constexpr int MemoLength = 200;

// What the forms write; every text is trimmed on the way in.
struct Partner {
    QString shortName; // Peocode
    QString contact;   // PeoContPeoname
    QString company;   // PeoCompanyname
    QString tel;       // PeoTel
    QString mobile;    // Peomobil
    QString email;     // PeoEmail
    QString fax;       // Peofax
    QString www;       // Peowww
    QString postcode;  // Peopostcode
    QString qq;        // PeoQQ
    QString address;   // PeoAddr
    QString memo;      // PeoMemo
    QString sex;       // Peosex
    QString job;       // Peojob
    QString handler;   // Peoywy: the staff member in charge
    std::optional<bool> member; // ishy: a customer's member tick; none leaves the column empty
};

// Whether another partner of the kind already has this short name (the row `exceptId`,
// the one being edited, does not count).
bool nameTaken(int type, const QString &shortName, std::optional<qint64> exceptId = std::nullopt);

// Adds a partner of the kind with only its short name, unless one of the kind has that name;
// true when added (nothing for an empty name). Call inside the transaction of the record that
// names the partner.
bool ensure(int type, const QString &shortName);
// Appends a partner of the kind and returns its PeoId; ishy is written for a customer whose
// tick was given, PeoDXTX never (the mass SMS ticks it). Throws DbError.
qint64 add(int type, const Partner &partner);
// Changes the partner row of the kind; false when there is no such row. Throws DbError.
bool update(qint64 id, int type, const Partner &partner);
// Removes the partner rows, all or none. Throws DbError.
void remove(const QList<qint64> &ids);
// The short name stored in a row (empty when there is none).
QString storedName(qint64 id);

// The list of one kind, newest first: peoid, word + "简称", 主联系人, 是否会员, 联系电话, 手机,
// 电子邮箱, 传真, 公司名, 通讯地址, 邮编, 性别, 职务, QQMSN, 网址, 业务员, 备注, peotype.
// `search` (trimmed; empty for all) is looked for in every text column; `membersOnly` keeps
// customers priced as members; `ownerName`, when given, keeps the partners in his charge.
struct ListQuery {
    QString sql;
    QVariantList values;
};
ListQuery listQuery(int type, const QString &search = {}, bool membersOnly = false,
                    const std::optional<QString> &ownerName = std::nullopt);

}
