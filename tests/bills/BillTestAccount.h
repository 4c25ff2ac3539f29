#pragma once
#include "app/DmData.h"
#include "forms/Session.h"
#include "schema/AccountFixture.h"
#include <QDate>
#include <memory>

namespace sdtest {

// Store 01 主仓库 with shelf H1 A-01, and goods G1 螺丝 and G2 螺母 kept in it.
inline void addMainStoreAndGoods(Account &acc)
{
    acc.addStore("01", "主仓库");
    acc.addShelf("H1", "A-01");
    acc.db().execute("INSERT INTO STOREHUOJIA (STOREID, HUOJIAID) VALUES ('01', 'H1')");
    acc.addGoods("G1", "螺丝", QString(), 1, 0, 0, "1001");
    acc.addGoods("G2", "螺母", QString(), 1, 0, 0, "1002");
    acc.db().execute("UPDATE GOODS SET STOREID = '01'");
}

// The program's data module on the account set, connected as after 张三 (0001) logged in on
// 15 January 2024, working in period.
inline std::unique_ptr<sd::app::TDmData> loggedInDataModule(Account &acc, const QString &period)
{
    auto dm = std::make_unique<sd::app::TDmData>();
    dm->VeltroADOSecurity1.LinkStr = acc.connectionString();
    dm->OpenDatabase();
    sd::forms::Session &s = dm->session;
    s.connection = &dm->cntRemote;
    s.lookups = dm.get();
    s.userId = QStringLiteral("0001");
    s.userName = QStringLiteral("张三");
    s.loginDate = QDate(2024, 1, 15);
    s.setCurrentPeriod(period);
    s.companyName = QStringLiteral("测试公司");
    return dm;
}

} // namespace sdtest
