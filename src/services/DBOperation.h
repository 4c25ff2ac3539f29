#pragma once
#include "AccessDB.h"
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace sd::services {

// The amount of a bill line: quantity times price rounded to the cent, a tie going to the
// even cent (3 x 0.125 = 0.38, 5 x 0.125 = 0.62).
double BillAmount(double quantity, double price);
// A value rounded to the cent, ties to the even cent.
double RoundCentsEven(double value);

// The record operation component of the maintenance and bill windows: every dataset action
// goes through its own TAccessDB, so failures are shown and returned as false, never raised.
// Its dataset and connection references clear themselves when those objects are destroyed.
//
// For the bill windows it also carries the life of a bill: a new bill with its keys and number,
// editing, saving header and lines in one transaction, deleting, moving between bills, tallying
// and untallying through the server procedures, and the data for printing. The bill kind is
// data (tables, number code, direction), so every bill type shares this one engine.
class TDBOperation : public QObject {
    Q_OBJECT
public:
    explicit TDBOperation(QObject *parent = nullptr);

    QPointer<db::Connection> AConnection;
    QPointer<db::DataSet> mDataSet;
    QPointer<db::DataSet> dDataSet;
    int LoopCount = 3;
    int SerialLens = 4;
    QString GetMaxKeyVSql = QStringLiteral(
        "select max(fhdh) from fhdm where substring(fhdh,7,8)='20000511' and substring(fhdh,3,4)='0001'");
    QString mKeyFieldName;
    QString dKeyFieldName;

    TAccessDB &accessDB() { return m_db; }

    bool AppendRecord(db::DataSet *ds) { return m_db.Append(ds); }
    bool InsertRecord(db::DataSet *ds) { return m_db.Insert(ds); }
    bool EditRecord(db::DataSet *ds) { return m_db.Edit(ds); }
    bool PostRecord(db::DataSet *ds) { return m_db.Post(ds); }
    bool CancelRecord(db::DataSet *ds) { return m_db.Cancel(ds); }
    bool DeleteRecord(db::DataSet *ds) { return m_db.Delete(ds); }
    bool OpenDataSet(db::DataSet *ds) { return m_db.Open(ds); }
    bool RefreshDataSet(db::DataSet *ds) { return m_db.Refresh(ds); }
    bool FirstRecord(db::DataSet *ds) { return m_db.First(ds); }
    bool PriorRecord(db::DataSet *ds) { return m_db.Prior(ds); }
    bool NextRecord(db::DataSet *ds) { return m_db.Next(ds); }
    bool LastRecord(db::DataSet *ds) { return m_db.Last(ds); }

    // The pair of header and lines datasets.
    bool DeleteMasterDetail() { return m_db.DeleteMasterDetail(mDataSet, dDataSet); }
    bool SaveMasterDetail();

    // ---- the bill ----
    QString MasterTableName;   // header table, also the @TABLENAME of the tally procedures
    QString DetailTableName;   // lines table
    QString StrFlagDH;         // bill number code: "QR", "QC", "DB", "PD", "CS"
    int INOUTFLAG = 1;         // +1 inbound, -1 outbound (0 counts as outbound)
    int BillType = 0;          // BILLTYPE of the kind, for a header row the server has not filled yet
    bool NeedSaveFlag = false; // the bill has unsaved changes
    bool NewMasterFlag = false; // the header row was made by NewBill and never saved
    QString CurrentDeleteBillNo; // BILLID of a deleted bill until its lines are purged
    QString USERNAME;          // the operator, written into MAKEMAN and POSTMAN
    QPointer<QWidget> FORMCOM; // the window whose controls follow the bill's state
    QString CURRYYYYMM;        // the open period: new bills and the stock test
    QDate LoginDate;           // the business date: date and number of new bills
    int PrintCount = 10;       // lines per printed page
    QPointer<db::DataSet> ADOQryMPrint, ADOQryDPrint; // header and lines read for printing

    // Header and line defaults, run from the datasets' after-insert events.
    void InitNewHeader();
    void InitNewLine();

    // Keys and numbers from the server. NextKey gives "00000001" when the call fails (the save
    // then meets a duplicate key); GetBillNo shows "没有正常取得单据号" and gives "" then.
    QString NextKey(const QString &tableName);
    // Key of a new line of the bill being edited. Keys are reserved from the lines table's
    // counter in growing blocks (1, 8, 64, up to kMaxLineKeyBlock keys; each call is a
    // committed write) and handed out in ascending order; the unused rest is dropped when the
    // bill's editing begins or ends (saved, cancelled, deleted), so lines added to any bill
    // later take keys after every key handed out so far. "00000001" when the call fails, as
    // NextKey.
    QString NextLineKey();
    static constexpr int kMaxLineKeyBlock = 512;
    QString GetBillNo(const QString &tableName, const QString &yyyymmdd, const QString &billKind);

    // Asks to save a modified bill: Yes saves, No cancels the changes, Cancel leaves them.
    // Afterwards NeedSaveFlag tells whether changes are still pending.
    void AskSaveChanges();

    void NewBill();
    void EditBill();
    void SaveBill();
    void CancelBill();
    void DeleteBill();
    void AddLine();
    void DeleteLine();
    void FirstBill();
    void PriorBill();
    void NextBill();
    void LastBill();
    void RefreshBill();
    void TallyBill();
    void UntallyBill();
    void UpdateControlStates();
    void UpdateLineEditors();
    // Fills PrintLines() with the bill's lines and blank lines up to a full last page.
    bool PreparePrint();
    db::DataSet *PrintLines() { return &m_printLines; }

    // Applies header and lines (and purges the lines of a deleted bill) in one transaction.
    // A failure leaves every cached change in place, so the save can be tried again.
    bool ApplyBill();
    void SaveAfterDelete();

    bool isEditing() const { return mDataSet && mDataSet->isEditing(); }

signals:
    // The bill's state changed (after UpdateControlStates): windows refresh what they show.
    void billStateChanged();

private:
    bool headerIsPosted() const;
    void goTo(const std::function<void(db::DataSet *)> &move);
    int callTally(const QString &procedure, const QString &flagName, QString &reason);
    void afterTally(const QString &message);
    void restoreEditing(bool wasEditing);
    QList<double> lineStock(db::DataSet *d, int storeField, int goodsField);
    void dropLineKeys();

    // The reserved, not yet used line keys: m_lineKeysLeft keys from m_nextLineKey on, of the
    // table m_lineKeyTable; the next block asks for m_lineKeyBlock keys.
    QString m_lineKeyTable;
    qint64 m_nextLineKey = 0;
    qint64 m_lineKeysLeft = 0;
    int m_lineKeyBlock = 1;

    TAccessDB m_db;
    db::DataSet m_printLines;
};

} // namespace sd::services
