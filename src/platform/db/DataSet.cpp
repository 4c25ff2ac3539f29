/*
 * Holds the result of a SQL query as in-memory rows with per-field metadata, and offers a cursor
 * with bof/eof flags, an edit/insert state machine, locate by field values, calculated fields, and
 * master-detail linking through a query parameter. Posted changes go to the database at once in
 * Immediate mode, or are kept with a change sequence and sent by applyUpdates. In the second case,
 * deletes, updates and batched inserts are sent in the order they were made. Updates and deletes
 * find the row by its key and require that the checked columns still hold the values read, so a
 * changed row fails with NotFound. Signals to bound controls are suppressed while disableControls
 * is in effect and are replaced by one reset when the last enableControls runs. Hooks such as
 * beforePost and afterScroll are called at fixed points in these operations.
 */
#include "DataSet.h"
#include "Gbk.h"
#include "RowStatement.h"
#include "format/NumberFormat.h"
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <memory>

namespace sd::db {

// Decides whether locate compares a field as a number and whether displayText applies the field's
// displayFormat.
bool Field::isNumeric() const
{
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

namespace {

// Matches by case-sensitive substring of the declared type: "BIGINT" becomes LongLong,
// "NUMERIC(12,2)" becomes Double, and anything unmatched, such as "VARCHAR(20)" or "DATE", becomes
// QString.
int typeFromColumn(const ColumnInfo &c)
{
    const QString t = c.type;
    if (t.contains(QLatin1String("INT")))
        return QMetaType::LongLong;
    if (t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("MONEY")))
        return QMetaType::Double;
    return QMetaType::QString;
}

// A null or invalid input gives an invalid QVariant. A blank string also becomes null. A text that
// does not parse is returned unchanged, so a numeric field can still hold a QString.
QVariant convertTo(const QVariant &v, int type)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    if (v.typeId() == type)
        return v;
    switch (type) {
    case QMetaType::LongLong: case QMetaType::Int: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            const qlonglong n = s.toLongLong(&ok);
            if (ok) return QVariant(n);
            const double d = s.toDouble(&ok);
            // When the text is not an integer it is tried as a decimal and truncated, so " 12.7 "
            // becomes 12.
            return ok ? QVariant(qlonglong(d)) : v;
        }
        return QVariant(v.toLongLong());
    }
    case QMetaType::Double: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return QVariant(v.toDouble());
    }
    case QMetaType::QString:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v.toString();
    default:
        return v;
    }
}

// Two nulls are equal. Otherwise values that match as text also count as equal, so LongLong 5 and
// the string "5" do not register as a change after conversion.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    return a == b || a.toString() == b.toString();
}

} // namespace

DataSet::DataSet(Connection *connection, QObject *parent) : QObject(parent), m_connection(connection) {}

DataSet::~DataSet()
{
    // Drops any commit or rollback handler that applyUpdates left waiting on the connection.
    QObject::disconnect(m_commitConn);
    QObject::disconnect(m_rollbackConn);
}

void DataSet::setConnection(Connection *connection)
{
    m_connection = connection;
}

void DataSet::setSql(const QString &sql)
{
    // Closing first ensures the rows never come from an older statement; the new SQL takes effect
    // on the next open.
    if (isOpen())
        close();
    m_sql = sql;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // Names match without regard to case, and an existing entry keeps its first spelling as the
    // key.
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    m_params.insert(name, value);
}

QVariant DataSet::param(const QString &name) const
{
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString DataSet::updateTable() const
{
    // An explicitly set table wins. Otherwise the first plain identifier after the word "from" is
    // used, so "select * from bill_line where ..." gives "bill_line". Empty text means no writable
    // table.
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList DataSet::keyFields() const
{
    // Explicit keys win. Otherwise the connection's primary key of updateTable is used, and the
    // list is empty when there is no table or no connection.
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    const QString table = updateTable();
    if (table.isEmpty() || !m_connection)
        return {};
    return m_connection->primaryKey(table);
}

// The definitions are kept apart from m_fields and are appended after the data columns on every
// open. They are read-only to users and can be written only through setValue while calcFields
// runs.
void DataSet::addCalculatedField(const QString &name, int type, int size)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.calculated = true;
    f.readOnly = true;
    m_calcDefs.append(f);
}

void DataSet::requireOpen(const char *what) const
{
    // The message names the refused action, which each caller passes in.
    if (!isOpen())
        throw DbError(ErrorKind::Other, QStringLiteral("数据集没有打开，不能%1").arg(QString::fromUtf8(what)));
}

void DataSet::open()
{
    if (isOpen())
        return;
    if (!m_connection)
        throw DbError(ErrorKind::Connection, QStringLiteral("数据集没有连接"));
    m_inMemory = false;
    // The link parameter is refreshed before the query runs, so a detail set reads the rows for
    // the master's current value.
    if (m_master)
        linkFromMaster();

    // Keep display settings made before a re-open (captions, widths, visibility).
    QHash<QString, Field> previous;
    for (const Field &f : std::as_const(m_fields))
        previous.insert(f.name.toUpper(), f);

    QVector<Field> fields;
    QHash<QString, ColumnInfo> tableCols;
    const QString table = updateTable();
    QStringList keys;
    // Table metadata is read only for writable datasets. In a read-only set every field stays
    // non-writable, so it never takes part in a write.
    if (!table.isEmpty() && !m_readOnly) {
        for (const ColumnInfo &c : m_connection->columns(table))
            tableCols.insert(c.name.toUpper(), c);
        keys = keyFields();
    }
    QSqlQuery q = m_connection->exec(m_sql, m_params);
    const QSqlRecord rec = q.record();
    // Names from drivers that report lower case are upper-cased, so they match the table column
    // map and the earlier display settings.
    const bool fold = m_connection->driver().reportsLowerCaseNames();
    for (int i = 0; i < rec.count(); ++i) {
        Field f;
        f.name = fold ? rec.fieldName(i).toUpper() : rec.fieldName(i);
        f.type = rec.field(i).metaType().id();
        const auto col = tableCols.constFind(f.name.toUpper());
        // A result column that names a table column becomes writable and takes the column's
        // declared size and type instead of the driver's type.
        if (col != tableCols.constEnd()) {
            f.writable = true;
            f.size = col->size;
            f.type = typeFromColumn(*col);
        }
        // Binary and unknown types are held as text, and Int is widened so that all integer fields
        // convert and compare the same way.
        if (f.type == QMetaType::UnknownType || f.type == QMetaType::QByteArray)
            f.type = QMetaType::QString;
        if (f.type == QMetaType::Int)
            f.type = QMetaType::LongLong;
        for (const QString &k : keys)
            if (k.compare(f.name, Qt::CaseInsensitive) == 0)
                f.key = true;
        const auto prev = previous.constFind(f.name.toUpper());
        if (prev != previous.constEnd()) {
            f.displayLabel = prev->displayLabel;
            f.displayWidth = prev->displayWidth;
            f.displayFormat = prev->displayFormat;
            f.visible = prev->visible;
            f.readOnly = prev->readOnly;
        }
        fields.append(f);
    }
    // Calculated fields sit from this index on. Rows read only the data columns from the query,
    // and calculated slots stay null until calcRow fills them.
    const int dataCount = int(fields.size());
    for (const Field &c : std::as_const(m_calcDefs)) {
        Field f = c;
        const auto prev = previous.constFind(f.name.toUpper());
        if (prev != previous.constEnd()) {
            f.displayLabel = prev->displayLabel;
            f.displayWidth = prev->displayWidth;
            f.displayFormat = prev->displayFormat;
            f.visible = prev->visible;
        }
        fields.append(f);
    }
    m_fields = fields;
    // The index must be rebuilt before calcRow runs, because calcFields looks fields up by name.
    indexFields();

    m_rows.clear();
    m_deleted.clear();
    while (q.next()) {
        Row r;
        r.values.resize(m_fields.size());
        for (int i = 0; i < dataCount; ++i)
            r.values[i] = convertTo(q.value(i), m_fields[i].type);
        r.original = r.values;
        // m_nextId is never reset, so rows of a re-open get new ids and an old bookmark matches
        // none of them.
        r.id = m_nextId++;
        m_rows.append(std::move(r));
    }
    q.finish();
    // The state is set before calcFields and afterOpen run, so they see an open dataset.
    m_state = DataSetState::Browse;
    if (calcFields && !m_calcDefs.isEmpty())
        for (int i = 0; i < m_rows.size(); ++i)
            calcRow(i);
    // The cursor starts on the first row with bof set; eof is set only when there are no rows.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emitReset();
    if (!controlsDisabled())
        emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    notifyScroll();
}

// Fills the set from given rows without SQL. A column's type comes from its first non-null value,
// with Int widened to LongLong. No field is writable, no calculated fields are added, and
// afterOpen is not called. Shorter rows are padded with nulls and longer rows are cut to the
// column count.
void DataSet::loadRows(const QStringList &columns, const QList<QVariantList> &rows)
{
    close();
    // The in-memory flag makes post and remove skip SQL and makes refresh do nothing.
    m_inMemory = true;
    QVector<Field> fields;
    for (int i = 0; i < columns.size(); ++i) {
        Field f;
        f.name = columns[i];
        f.type = QMetaType::QString;
        for (const QVariantList &r : rows)
            if (i < r.size() && !r[i].isNull()) {
                f.type = r[i].typeId() == QMetaType::Int ? int(QMetaType::LongLong) : r[i].typeId();
                break;
            }
        fields.append(f);
    }
    m_fields = fields;
    indexFields();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QVariantList &src : rows) {
        Row r;
        if (src.size() == m_fields.size()) {
            r.values = src; // shared with the caller's row until either side changes
        } else {
            r.values.resize(m_fields.size());
            for (int i = 0; i < m_fields.size() && i < src.size(); ++i)
                r.values[i] = src[i];
        }
        r.original = r.values;
        r.id = m_nextId++;
        m_rows.append(std::move(r));
    }
    m_state = DataSetState::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emitReset();
    if (!controlsDisabled())
        emit stateChanged();
    notifyScroll();
}

void DataSet::close()
{
    // m_fields is kept, so open can carry over captions, widths and visibility. Cached changes are
    // dropped, and a wait for the caller's commit is abandoned.
    if (!isOpen())
        return;
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_deleted.clear();
    m_current = -1;
    m_eof = m_bof = true;
    QObject::disconnect(m_commitConn);
    QObject::disconnect(m_rollbackConn);
    m_awaitingCommit = false;
    emitReset();
    if (!controlsDisabled())
        emit stateChanged();
}

// Reopens the query while keeping the cursor on the same record. The current row's key values are
// saved, the set is reopened with controls disabled so widgets get one reset at the end, and the
// row is then found by locate.
void DataSet::refresh()
{
    requireOpen("刷新");
    if (isEditing())
        throw DbError(ErrorKind::Other, QStringLiteral("数据集正在编辑，不能刷新"));
    if (m_inMemory)
        return;
    const QStringList keys = keyFields();
    QVariantList keyVals;
    if (m_current >= 0)
        for (const QString &k : keys)
            keyVals << value(k);
    const int oldPos = m_current;
    disableControls();
    try {
        close();
        open();
    } catch (...) {
        // The disable count is balanced before the error goes on, so later signals are not held
        // back forever.
        enableControls();
        throw;
    }
    bool found = false;
    if (!keys.isEmpty() && !keyVals.isEmpty())
        found = locate(keys.join(QLatin1Char(';')), keyVals.size() == 1 ? keyVals.first() : QVariant(keyVals));
    // Without a key match the old position is kept, clamped to the row count: for example, row 7
    // becomes row 4 when only 5 rows come back.
    if (!found && oldPos >= 0 && !m_rows.isEmpty())
        setCurrent(qMin(oldPos, int(m_rows.size()) - 1));
    enableControls();
}

void DataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    // While controls are disabled, only a flag is set, and enableControls sends a full reset
    // later.
    m_state = s;
    if (!controlsDisabled())
        emit stateChanged();
    else
        m_changedWhileDisabled = true;
}

void DataSet::setCurrent(int row, bool scrolled)
{
    // An out-of-range row is ignored. Notification happens only when the row really changes and
    // scrolled is true.
    if (row < 0 || row >= m_rows.size())
        return;
    const bool moved = row != m_current;
    m_current = row;
    if (moved && scrolled)
        notifyScroll();
}

void DataSet::notifyScroll()
{
    if (!controlsDisabled())
        emit currentChanged(m_current);
    else
        m_changedWhileDisabled = true;
    // afterScroll runs even while controls are disabled; only the signal is deferred.
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::emitReset()
{
    if (controlsDisabled()) {
        m_changedWhileDisabled = true;
        return;
    }
    emit reset();
}

void DataSet::first()
{
    requireOpen("移动");
    // A pending edit is posted first. If that post throws, the cursor does not move.
    if (isEditing())
        post();
    m_bof = true;
    m_eof = m_rows.isEmpty();
    // On an empty set setCurrent(0) is ignored, leaving m_current at -1 with both flags true.
    setCurrent(0);
}

void DataSet::last()
{
    requireOpen("移动");
    if (isEditing())
        post();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    setCurrent(int(m_rows.size()) - 1);
}

void DataSet::next()
{
    requireOpen("移动");
    if (isEditing())
        post();
    m_bof = false;
    // At the last row only eof is set and the cursor stays, which ends a loop of the form "while
    // not eof: ...; next()".
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_current + 1);
}

void DataSet::prior()
{
    requireOpen("移动");
    if (isEditing())
        post();
    m_eof = false;
    // At the first row, or with no rows, only bof is set and the cursor stays.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    setCurrent(m_current - 1);
}

void DataSet::moveTo(int row)
{
    requireOpen("移动");
    // An out-of-range row leaves the cursor and the flags as they are. A pending edit is posted
    // only when moving to another row.
    if (row < 0 || row >= m_rows.size())
        return;
    if (isEditing() && row != m_current)
        post();
    m_bof = m_eof = false;
    setCurrent(row);
}

// Finds the first row, in row order, whose named fields match. Fields are separated by ";"; values
// are a single value for one field or a list for several. Returns false when the counts differ and
// throws for an unknown field.
bool DataSet::locate(const QString &fields, const QVariant &values, int options)
{
    requireOpen("查找");
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList vals;
    if (names.size() == 1)
        vals << values;
    else
        vals = values.toList();
    if (vals.size() != names.size())
        return false;
    QVector<int> idx;
    for (const QString &n : names) {
        const int i = fieldIndex(n.trimmed());
        if (i < 0)
            throw DbError(ErrorKind::Other, QStringLiteral("字段不存在：%1").arg(n));
        idx << i;
    }
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant &have = m_rows[r].values[idx[k]];
            const QVariant &want = vals[k];
            // A null matches only a null. A numeric field asked with a non-text value compares as
            // a double, so 5 matches 5.0. All other cases compare as text, where PartialKey
            // matches a prefix and CaseInsensitive ignores case.
            if (want.isNull() || have.isNull()) {
                match = want.isNull() && have.isNull();
            } else if (m_fields[idx[k]].isNumeric() && want.typeId() != QMetaType::QString) {
                match = have.toDouble() == want.toDouble();
            } else if (options & PartialKey) {
                match = have.toString().startsWith(want.toString(), cs);
            } else {
                match = have.toString().compare(want.toString(), cs) == 0;
            }
        }
        if (match) {
            if (isEditing() && r != m_current)
                post();
            m_bof = m_eof = false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

DataSet::Bookmark DataSet::bookmark() const
{
    // A bookmark is the row's id, which stays with the row when other rows are inserted or
    // removed; it is 0 when there is no current row.
    return m_current >= 0 ? m_rows[m_current].id : 0;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    // A bookmark stays valid only while its row is still in the set; deleting the row or
    // re-opening the set ends it.
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.id == bookmark; });
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].id == bookmark) {
            // Going through moveTo posts a pending edit, just as other cursor moves do.
            moveTo(r);
            return true;
        }
    return false;
}

void DataSet::indexFields()
{
    m_fieldIndex.clear();
    // Cached spellings are cleared because the positions they point to change with the new field
    // list.
    m_fieldAlias.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
}

// Field names are asked for many times per row (calculated fields, editors), mostly in the
// same few spellings: a spelling seen before is found without folding its case again.
int DataSet::fieldIndex(const QString &name) const
{
    // An upper-case name hits the main index directly. The alias cache also remembers unknown
    // spellings, as -1.
    const auto exact = m_fieldIndex.constFind(name);
    if (exact != m_fieldIndex.constEnd())
        return *exact;
    const auto seen = m_fieldAlias.constFind(name);
    if (seen != m_fieldAlias.constEnd())
        return *seen;
    const int i = m_fieldIndex.value(name.toUpper(), -1);
    // The cap bounds memory when many distinct spellings are used; names past it are still found
    // by folding their case each time.
    if (m_fieldAlias.size() < 1024)
        m_fieldAlias.insert(name, i);
    return i;
}

Field &DataSet::fieldByName(const QString &name)
{
    // The reference points into m_fields and is no longer usable once open rebuilds the field
    // list.
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("字段不存在：%1").arg(name));
    return m_fields[i];
}

QVariant DataSet::value(int fieldIndex) const
{
    // While calcFields runs, reads come from the row being calculated rather than the cursor row.
    // Without a row, or with a bad index, the result is null.
    const int row = m_calcRow >= 0 ? m_calcRow : m_current;
    if (row < 0 || fieldIndex < 0 || fieldIndex >= m_fields.size() || row >= m_rows.size())
        return {};
    return m_rows[row].values[fieldIndex];
}

QVariant DataSet::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("字段不存在：%1").arg(name));
    return value(i);
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    // Reads the given row directly, regardless of the cursor or of a running calculation.
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    return m_rows[row].values[fieldIndex];
}

QString DataSet::displayText(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    if (v.isNull())
        return {};
    const Field &f = m_fields[fieldIndex];
    // Numeric fields use their displayFormat. A double held in a non-numeric field, as loadRows
    // can produce, gets default number formatting.
    if (f.isNumeric())
        return format::formatValue(v, f.displayFormat);
    if (v.typeId() == QMetaType::Double)
        return format::formatNumber(v.toDouble(), {});
    return v.toString();
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("字段不存在：%1").arg(name));
    setValue(i, value);
}

void DataSet::setValue(int fieldIndex, const QVariant &value)
{
    if (fieldIndex < 0 || fieldIndex >= m_fields.size())
        throw DbError(ErrorKind::Other, QStringLiteral("字段序号超出范围"));
    Field &f = m_fields[fieldIndex];
    QVariant v = convertTo(value, f.type);
    // Text longer than the field's size is shortened by gbk::cut to that size; a size of 0 leaves
    // the text as it is.
    if (f.size > 0 && v.typeId() == QMetaType::QString)
        v = gbk::cut(v.toString(), f.size);
    // During calcFields only calculated fields may be written. The value is stored directly, with
    // no signals and no further recalculation.
    if (m_calcRow >= 0) {
        if (!f.calculated)
            throw DbError(ErrorKind::Other, QStringLiteral("计算时不能修改字段：%1").arg(f.name));
        m_rows[m_calcRow].values[fieldIndex] = v;
        return;
    }
    if (!isEditing())
        throw DbError(ErrorKind::Other, QStringLiteral("数据集不在编辑状态，不能修改字段：%1").arg(f.name));
    if (f.calculated)
        throw DbError(ErrorKind::Other, QStringLiteral("计算字段不能修改：%1").arg(f.name));
    QVariant &slot = m_rows[m_current].values[fieldIndex];
    // Writing an equal value does nothing: no recalculation and no signals.
    if (sameValue(slot, v) && slot.isNull() == v.isNull())
        return;
    slot = v;
    // Recalculating before the signals lets listeners see calculated fields that already follow
    // the new value.
    calcRow(m_current);
    if (!controlsDisabled()) {
        emit dataChanged(fieldIndex);
        emit rowChanged(m_current);
    } else {
        m_changedWhileDisabled = true;
    }
}

void DataSet::calcRow(int row)
{
    // Saving and restoring m_calcRow, also on an exception, keeps value() from staying redirected
    // to this row after calcFields returns or throws.
    if (!calcFields || m_calcDefs.isEmpty() || row < 0 || row >= m_rows.size())
        return;
    const int saved = m_calcRow;
    m_calcRow = row;
    try {
        calcFields(*this);
    } catch (...) {
        m_calcRow = saved;
        throw;
    }
    m_calcRow = saved;
}

// Rows are marked Inserted from the start, and original is left empty; keyWhere therefore reads
// values for such rows.
void DataSet::newRow(int position)
{
    requireOpen("增加记录");
    if (m_readOnly)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集只读，不能增加记录"));
    if (isEditing())
        post();
    Row r;
    r.values.resize(m_fields.size());
    r.status = Row::Inserted;
    r.id = m_nextId++;
    // The position is clamped, so -3 inserts at the front and any position past the end appends.
    position = qBound(0, position, int(m_rows.size()));
    m_rows.insert(position, r);
    m_current = position;
    m_eof = m_bof = false;
    m_state = DataSetState::Insert;
    // New detail rows take the master's link value.
    if (m_master && m_master->isOpen()) {
        const QString df = m_detailField.isEmpty() ? m_masterField : m_detailField;
        const int di = fieldIndex(df);
        if (di >= 0)
            m_rows[position].values[di] = convertTo(m_master->value(m_masterField), m_fields[di].type);
    }
    if (!controlsDisabled()) {
        emit rowInserted(position);
        emit stateChanged();
        emit currentChanged(position);
    } else {
        m_changedWhileDisabled = true;
    }
    // The order is onNewRecord, then afterInsert, then recalculation, then afterScroll, so
    // calculated fields see the defaults the hooks set.
    if (onNewRecord)
        onNewRecord(*this);
    if (afterInsert)
        afterInsert(*this);
    calcRow(m_current);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::append()
{
    // Adds a new row after the last one.
    newRow(int(m_rows.size()));
}

void DataSet::insert()
{
    // Adds a new row before the current one, or at the front when there is none.
    newRow(m_current < 0 ? 0 : m_current);
}

void DataSet::edit()
{
    requireOpen("修改");
    if (isEditing())
        return;
    if (m_readOnly)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集只读，不能修改"));
    if (m_current < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("没有可修改的记录"));
    // beforeEdit may throw to refuse the edit before any state changes.
    if (beforeEdit)
        beforeEdit(*this);
    // The whole row is saved so that cancel can restore it, including calculated values.
    m_editBackup = m_rows[m_current];
    setState(DataSetState::Edit);
}

// Ends an edit or insert, in this order: aboutToPost, beforePost, storing the row, Browse state,
// rowChanged, afterPost.
void DataSet::post()
{
    if (!isEditing())
        return;
    emit aboutToPost();
    if (beforePost)
        beforePost(*this);
    Row &row = m_rows[m_current];
    const bool inserting = m_state == DataSetState::Insert;
    if (m_inMemory) {
        row.original = row.values;
        row.status = Row::Unchanged;
    } else if (m_mode == UpdateMode::Immediate) {
        writeRow(row, inserting); // throws: the row stays in editing
        row.original = row.values;
        row.status = Row::Unchanged;
    } else {
        // In cached mode a row keeps the change sequence of its first post. An inserted row edited
        // again stays Inserted, and a Modified row keeps its number, so sendCached sends
        // statements in the order the rows were first changed.
        if (inserting) {
            row.status = Row::Inserted;
            row.changeSeq = ++m_changeSeq;
        } else if (row.status == Row::Unchanged) {
            bool changed = false;
            for (int i = 0; i < row.values.size() && !changed; ++i)
                changed = !m_fields[i].calculated && !sameValue(row.values[i], row.original[i]);
            if (changed) {
                row.status = Row::Modified;
                row.changeSeq = ++m_changeSeq;
            }
        }
    }
    setState(DataSetState::Browse);
    if (!controlsDisabled())
        emit rowChanged(m_current);
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    // A canceled insert removes the new row and moves the cursor to the row now at its place, or
    // to the new last row.
    if (m_state == DataSetState::Insert) {
        const int pos = m_current;
        m_rows.removeAt(pos);
        m_current = m_rows.isEmpty() ? -1 : qMin(pos, int(m_rows.size()) - 1);
        m_eof = m_bof = m_rows.isEmpty();
        m_state = DataSetState::Browse;
        if (!controlsDisabled()) {
            emit rowRemoved(pos);
            emit stateChanged();
            emit currentChanged(m_current);
        } else {
            m_changedWhileDisabled = true;
        }
    } else {
        // An edit restores the saved row; dataChanged(-1) tells listeners that every field may
        // have changed.
        m_rows[m_current] = m_editBackup;
        setState(DataSetState::Browse);
        if (!controlsDisabled()) {
            emit rowChanged(m_current);
            emit dataChanged(-1);
        }
    }
    if (afterCancel)
        afterCancel(*this);
    notifyScroll();
}

// Deletes the current row: at once in Immediate mode, or queued in m_deleted in cached mode.
void DataSet::remove()
{
    requireOpen("删除");
    if (m_readOnly)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集只读，不能删除"));
    if (m_current < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("没有可删除的记录"));
    // Deleting a row still being inserted just cancels the insert, since the database has nothing
    // to remove.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    // A pending edit is undone first, so the deletion checks against the row as read.
    if (m_state == DataSetState::Edit)
        cancel();
    if (beforeDelete)
        beforeDelete(*this);
    Row row = m_rows[m_current];
    if (m_inMemory) {
    } else if (m_mode == UpdateMode::Immediate) {
        // The database delete comes first; if it throws, the row stays in the set.
        deleteRow(row);
    } else if (row.status != Row::Inserted) {
        row.changeSeq = ++m_changeSeq;
        m_deleted.append(row);
    }
    const int pos = m_current;
    m_rows.removeAt(pos);
    m_current = m_rows.isEmpty() ? -1 : qMin(pos, int(m_rows.size()) - 1);
    // eof is set when the deleted row was the last one, because the cursor then falls back to the
    // new last row.
    m_eof = m_rows.isEmpty() || pos >= m_rows.size();
    m_bof = m_rows.isEmpty();
    if (!controlsDisabled())
        emit rowRemoved(pos);
    else
        m_changedWhileDisabled = true;
    if (afterDelete)
        afterDelete(*this);
    notifyScroll();
}

// Builds a condition such as "ID = :K0 AND LINE = :K1" and adds the K parameters. A null key value
// becomes "IS NULL" with no parameter.
QString DataSet::keyWhere(const QStringList &keys, QVariantMap &params, const Row &row) const
{
    QStringList parts;
    int n = 0;
    for (const QString &k : keys) {
        const int i = fieldIndex(k);
        if (i < 0)
            throw DbError(ErrorKind::Other, QStringLiteral("数据集缺少关键字段：%1").arg(k));
        const QString p = QStringLiteral("K%1").arg(n++);
        // Inserted rows have no original values, so their current values identify them.
        const QVariant v = row.status == Row::Inserted ? row.values[i] : row.original[i];
        if (v.isNull()) {
            parts << k + QStringLiteral(" IS NULL");
        } else {
            parts << k + QStringLiteral(" = :") + p;
            params.insert(p, v);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Optimistic check of a write: besides the key, the row must still hold the values this
// dataset read for the given columns, so a row another workstation changed meanwhile is not
// overwritten. Binary columns are left out; numbers are compared with a small tolerance, since
// they pass through a double on the way.
QString DataSet::originalWhere(const QVector<int> &columns, QVariantMap &params, const Row &row) const
{
    // Binary columns are found by their declared type in the table metadata.
    QSet<QString> binary;
    for (const ColumnInfo &c : m_connection->columns(updateTable()))
        if (c.type.contains(QLatin1String("BYTEA")) || c.type.contains(QLatin1String("BLOB")))
            binary.insert(c.name.toUpper());
    const QStringList keys = keyFields();
    QString out;
    for (int i : columns) {
        const Field &f = m_fields[i];
        // Keys are already covered by keyWhere; columns that are read-only in the table,
        // calculated or binary are not checked.
        if (!f.writable || f.calculated || binary.contains(f.name.toUpper())
            || keys.contains(f.name, Qt::CaseInsensitive))
            continue;
        const QVariant &v = row.original[i];
        // Parameter names carry the field index with an O prefix, so they do not clash with the V
        // parameters of the SET list.
        const QString p = QStringLiteral("O%1").arg(i);
        if (v.isNull()) {
            out += QStringLiteral(" AND ") + f.name + QStringLiteral(" IS NULL");
        } else if (f.type == QMetaType::Double && v.typeId() == QMetaType::Double) {
            const QString t = QStringLiteral("T%1").arg(i);
            out += QStringLiteral(" AND ABS(%1 - :%2) <= :%3").arg(f.name, p, t);
            params.insert(p, v);
            // The tolerance grows with the value: 250000.0 allows 0.00025, while any value below 1
            // allows 1e-9.
            params.insert(t, 1e-9 * qMax(1.0, qAbs(v.toDouble())));
        } else {
            out += QStringLiteral(" AND ") + f.name + QStringLiteral(" = :") + p;
            params.insert(p, v);
        }
    }
    return out;
}

// After an insert, columns the row left empty hold the table's defaults: read them back so the
// row matches the database when it is changed or deleted later.
void DataSet::readDefaults(Row &row)
{
    const QStringList keys = keyFields();
    // Without a key the new row cannot be found again, so nothing is read back.
    if (keys.isEmpty())
        return;
    QStringList cols;
    QVector<int> idx;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].writable && !m_fields[i].calculated && row.values[i].isNull()) {
            cols << m_fields[i].name;
            idx << i;
        }
    if (cols.isEmpty())
        return;
    for (const QString &k : keys) {
        const int i = fieldIndex(k);
        // A key that is missing from the dataset or still empty would not find the row, so nothing
        // is read back.
        if (i < 0 || row.values[i].isNull())
            return;
    }
    QVariantMap params;
    const QString where = keyWhere(keys, params, row);
    QSqlQuery q = m_connection->exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QStringLiteral(", ")), updateTable(), where), params);
    if (q.next())
        for (int c = 0; c < idx.size(); ++c)
            row.values[idx[c]] = convertTo(q.value(c), m_fields[idx[c]].type);
    q.finish();
}

// Sends one row's insert or update. The update path sets only the writable columns whose value
// changed. Its WHERE clause holds the key and the original values of those columns, and no
// matching row gives NotFound. post updates original afterwards.
void DataSet::writeRow(Row &row, bool inserting)
{
    const QString table = updateTable();
    if (table.isEmpty() || !m_connection)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集没有可写的表"));
    QVariantMap params;
    if (inserting) {
        QStringList cols, holders;
        // An insert lists only the columns that hold a value, and readDefaults then fetches what
        // the table filled in.
        for (const int i : insertColumns(row)) { // unset columns keep the table's defaults
            const QString p = QStringLiteral("V%1").arg(i);
            cols << m_fields[i].name;
            holders << QLatin1Char(':') + p;
            params.insert(p, row.values[i]);
        }
        if (cols.isEmpty())
            throw DbError(ErrorKind::Other, QStringLiteral("新记录没有任何数据"));
        m_connection->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, cols.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))),
                              params);
        readDefaults(row);
        return;
    }
    const QStringList keys = keyFields();
    if (keys.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("表%1没有主键，不能修改").arg(table));
    QStringList sets;
    QVector<int> changed;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_fields[i].writable || sameValue(row.values[i], row.original[i]))
            continue;
        const QString p = QStringLiteral("V%1").arg(i);
        sets << m_fields[i].name + QStringLiteral(" = :") + p;
        params.insert(p, row.values[i]);
        changed << i;
    }
    // A row without real changes sends no statement.
    if (sets.isEmpty())
        return;
    const QString where = keyWhere(keys, params, row) + originalWhere(changed, params, row);
    const int n = m_connection->execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), params);
    if (n == 0)
        throw DbError(ErrorKind::NotFound, QStringLiteral("记录已被其他用户修改或删除，不能保存！"));
}

void DataSet::deleteRow(const Row &row)
{
    const QString table = updateTable();
    const QStringList keys = keyFields();
    if (table.isEmpty() || keys.isEmpty() || !m_connection)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集没有可写的表或主键，不能删除"));
    // A delete removes the whole row, so every column must still be as read.
    QVector<int> all;
    for (int i = 0; i < m_fields.size(); ++i)
        all << i;
    QVariantMap params;
    const QString where = keyWhere(keys, params, row) + originalWhere(all, params, row);
    const int n = m_connection->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), params);
    if (n == 0)
        throw DbError(ErrorKind::NotFound, QStringLiteral("记录已被其他用户修改或删除，不能删除！"));
}

bool DataSet::hasPendingUpdates() const
{
    if (!m_deleted.isEmpty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.status != Row::Unchanged; });
}

// Sends the cached changes ordered by their change sequence, so the database sees them in the
// order they were made. Kind 0 is a queued delete and kind 1 is an insert or update. For example,
// "insert A (1), modify B (2), insert C (3)" runs as insert A, update B, insert C.
void DataSet::sendCached()
{
    struct Op { qint64 seq; int kind; int index; };
    QVector<Op> ops;
    for (int i = 0; i < m_deleted.size(); ++i)
        ops.append({m_deleted[i].changeSeq, 0, i});
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].status != Row::Unchanged)
            ops.append({m_rows[i].changeSeq, 1, i});
    std::sort(ops.begin(), ops.end(), [](const Op &a, const Op &b) { return a.seq < b.seq; });
    // Inserted rows in a row (no update or delete between them) go out together.
    QVector<int> inserts;
    const auto sendInserts = [&] {
        if (!inserts.isEmpty())
            insertRows(inserts);
        inserts.clear();
    };
    for (const Op &op : ops) {
        if (op.kind == 0) {
            // A delete or update ends the current run of inserts, so runs never cross another
            // statement.
            sendInserts();
            deleteRow(m_deleted[op.index]);
        } else if (m_rows[op.index].status == Row::Inserted) {
            inserts.append(op.index);
        } else {
            sendInserts();
            writeRow(m_rows[op.index], false);
        }
    }
    sendInserts();
}

// Columns an insert of the row sets: the writable ones that hold a value. The others keep the
// table's defaults.
QVector<int> DataSet::insertColumns(const Row &row) const
{
    QVector<int> cols;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].writable && !row.values[i].isNull())
            cols << i;
    return cols;
}

// New rows, in their order, as writeRow would insert them one by one, with the columns they
// left empty read back (RETURNING) when the rows' keys are set. On the embedded engine one
// bound statement per set of columns is prepared once and run for each row; on the server
// engine consecutive rows that set the same columns go out as one multi-row INSERT (a
// statement holds at most kValuesPerInsert values), so a bill's lines cost a few round trips.
void DataSet::insertRows(const QVector<int> &rows)
{
    constexpr int kValuesPerInsert = 900;
    const QString table = updateTable();
    if (table.isEmpty() || !m_connection)
        throw DbError(ErrorKind::Other, QStringLiteral("数据集没有可写的表"));
    InsertShape shape;
    shape.table = table;
    // A key field missing from the dataset gets index -1, and shapeFor then turns off read-back
    // for that shape.
    for (const QString &k : keyFields())
        shape.keys << fieldIndex(k);
    const bool bound = RowStatement::supported(*m_connection);
    QHash<QString, std::shared_ptr<RowStatement>> statements;
    int at = 0;
    while (at < rows.size()) {
        const QVector<int> cols = insertColumns(m_rows[rows[at]]);
        if (cols.isEmpty())
            throw DbError(ErrorKind::Other, QStringLiteral("新记录没有任何数据"));
        shapeFor(shape, cols);
        if (bound) {
            // Statements are cached by their SQL text, so rows with the same column set reuse one
            // prepared statement.
            std::shared_ptr<RowStatement> &st = statements[shape.sql];
            if (!st)
                st = std::make_shared<RowStatement>(*m_connection, shape.sql);
            Row &row = m_rows[rows[at]];
            QVariantList values, returned;
            values.reserve(cols.size());
            for (int i : cols)
                values << row.values[i];
            st->run(values, shape.readBack ? &returned : nullptr);
            // RETURNING gives the key columns first and then the empty columns, so the read values
            // start after the keys. A row count that does not fit falls back to a separate read.
            if (shape.readBack && returned.size() == shape.back.size())
                for (int c = 0; c < shape.empty.size(); ++c)
                    row.values[shape.empty[c]] = convertTo(returned.at(int(shape.keys.size()) + c), m_fields[shape.empty[c]].type);
            else if (shape.readBack)
                readDefaults(row);
            ++at;
            continue;
        }
        // The limit is per statement: 6 columns allow 150 rows, and more columns than 900 still
        // allow one row.
        const int perStatement = qMax(1, kValuesPerInsert / int(cols.size()));
        int end = at + 1;
        // Only consecutive rows with exactly the same set columns join one statement.
        while (end < rows.size() && end - at < perStatement && insertColumns(m_rows[rows[end]]) == cols)
            ++end;
        insertTogether(shape, rows.mid(at, end - at));
        at = end;
    }
}

// The statement of an insert that sets the columns cols: the "?" form for one row, and which
// columns it reads back. They are read back only when every key is among the set columns (a
// key left empty, or missing from the dataset, leaves nothing to find the row by).
void DataSet::shapeFor(InsertShape &shape, const QVector<int> &cols) const
{
    // The shape is built again only when the column set changes.
    if (shape.cols == cols && !shape.sql.isEmpty())
        return;
    shape.cols = cols;
    shape.empty.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].writable && !m_fields[i].calculated && !cols.contains(i))
            shape.empty << i;
    // Read-back needs at least one empty column and every key present among the set columns.
    shape.readBack = !shape.empty.isEmpty() && !shape.keys.isEmpty();
    for (int k : shape.keys)
        shape.readBack = shape.readBack && k >= 0 && cols.contains(k);
    QStringList names, holders;
    for (int i : cols) {
        names << m_fields[i].name;
        holders << QStringLiteral("?");
    }
    shape.head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(shape.table, names.join(QStringLiteral(", ")));
    shape.back.clear();
    if (shape.readBack) {
        for (int k : shape.keys)
            shape.back << m_fields[k].name;
        for (int i : shape.empty)
            shape.back << m_fields[i].name;
    }
    shape.tail = shape.readBack ? QStringLiteral(" RETURNING ") + shape.back.join(QStringLiteral(", ")) : QString();
    shape.sql = shape.head + QLatin1Char('(') + holders.join(QStringLiteral(", ")) + QLatin1Char(')') + shape.tail;
}

// Builds one INSERT from shape.head with a bracketed value list per row, using parameters named by
// row and field index, such as R2_5. Read-back rows are matched to the dataset rows by key.
void DataSet::insertTogether(const InsertShape &shape, const QVector<int> &rows)
{
    QString sql = shape.head;
    QVariantMap params;
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = m_rows[rows[r]];
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (int c = 0; c < shape.cols.size(); ++c) {
            const QString p = QStringLiteral("R%1_%2").arg(r).arg(shape.cols[c]);
            if (c > 0)
                sql += QStringLiteral(", ");
            sql += QLatin1Char(':') + p;
            params.insert(p, row.values[shape.cols[c]]);
        }
        sql += QLatin1Char(')');
    }
    if (!shape.readBack) {
        m_connection->execute(sql, params);
        return;
    }
    sql += shape.tail;

    // The rows come back in no promised order: each is matched to its row by its key.
    const auto keyText = [](const QVector<QVariant> &values) {
        QString t;
        for (const QVariant &v : values)
            t += v.toString() + QChar(0x1F);
        return t;
    };
    const int keyCount = int(shape.keys.size());
    QHash<QString, QVector<QVariant>> returned;
    QSet<QString> ambiguous;
    {
        QSqlQuery q = m_connection->exec(sql, params);
        while (q.next()) {
            QVector<QVariant> key, values;
            for (int k = 0; k < keyCount; ++k)
                key << convertTo(q.value(k), m_fields[shape.keys[k]].type);
            for (int c = 0; c < shape.empty.size(); ++c)
                values << convertTo(q.value(keyCount + c), m_fields[shape.empty[c]].type);
            const QString t = keyText(key);
            // Two returned rows with the same key cannot be told apart, so any row with that key
            // is read again separately.
            if (returned.contains(t))
                ambiguous.insert(t);
            returned.insert(t, values);
        }
        q.finish();
    }
    for (int index : rows) {
        Row &row = m_rows[index];
        QVector<QVariant> key;
        for (int k : shape.keys)
            key << row.values[k];
        const QString t = keyText(key);
        const auto it = returned.constFind(t);
        if (it == returned.constEnd() || ambiguous.contains(t)) {
            readDefaults(row); // not told apart by its key: read as a single insert would
            continue;
        }
        for (int c = 0; c < shape.empty.size(); ++c)
            row.values[shape.empty[c]] = it->at(c);
    }
}

// Posts the pending edit and sends the cached changes. Nothing happens when there is nothing to
// send or when an earlier call still waits for the caller's transaction.
void DataSet::applyUpdates()
{
    requireOpen("保存");
    if (isEditing())
        post();
    if (!hasPendingUpdates() || m_awaitingCommit)
        return;
    Connection *c = m_connection;
    if (!c)
        throw DbError(ErrorKind::Connection, QStringLiteral("数据集没有连接"));
    // With no open transaction, the dataset runs its own. On failure everything is rolled back and
    // the cache is kept, so the save can be tried again.
    if (!c->inTransaction()) {
        c->beginTrans();
        try {
            sendCached();
            c->commit();
        } catch (...) {
            c->rollback();
            throw;
        }
        commitUpdates();
        return;
    }
    // Inside the caller's transaction: undo only this dataset's statements on failure, and
    // clear the cache only when the caller's transaction commits.
    const QString sp = c->savepoint();
    try {
        sendCached();
        c->releaseSavepoint(sp);
    } catch (...) {
        try {
            c->rollbackToSavepoint(sp);
        } catch (const DbError &) {
        }
        throw;
    }
    // While waiting, further calls return early. A commit clears the cache; a rollback keeps it so
    // the changes can be sent again.
    m_awaitingCommit = true;
    m_commitConn = QObject::connect(c, &Connection::transactionCommitted, this, [this] {
        QObject::disconnect(m_commitConn);
        QObject::disconnect(m_rollbackConn);
        m_awaitingCommit = false;
        commitUpdates();
    });
    m_rollbackConn = QObject::connect(c, &Connection::transactionRolledBack, this, [this] {
        QObject::disconnect(m_commitConn);
        QObject::disconnect(m_rollbackConn);
        m_awaitingCommit = false;
    });
}

// Makes the current values the new originals, so later updates and deletes check against what was
// saved.
void DataSet::commitUpdates()
{
    for (Row &r : m_rows) {
        r.status = Row::Unchanged;
        r.original = r.values;
        r.changeSeq = 0;
    }
    m_deleted.clear();
}

// Drops every unsaved change: inserted rows are removed, modified rows get their originals back,
// and deleted rows return at the end of the set, not at their old positions.
void DataSet::cancelUpdates()
{
    if (!isOpen())
        return;
    if (isEditing())
        cancel();
    QVector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == Row::Inserted)
            continue;
        if (r.status == Row::Modified) {
            r.values = r.original;
            r.status = Row::Unchanged;
        }
        kept.append(r);
    }
    for (Row &r : m_deleted) {
        r.status = Row::Unchanged;
        r.values = r.original;
        kept.append(r);
    }
    m_deleted.clear();
    m_rows = kept;
    // The cursor is kept where possible, clamped to the new row count, and set to -1 when the set
    // is empty.
    m_current = m_rows.isEmpty() ? -1 : qMin(qMax(m_current, 0), int(m_rows.size()) - 1);
    for (int i = 0; i < m_rows.size(); ++i)
        calcRow(i);
    emitReset();
    notifyScroll();
}

// Calls nest; each must be matched by one enableControls.
void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // A call without a matching disable is ignored.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Only the last enable notifies, and only if something changed. It then sends reset,
    // stateChanged and currentChanged together, whichever of them was held back.
    if (m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        emit reset();
        emit stateChanged();
        emit currentChanged(m_current);
    }
}

// Links this set to a master. The parameter name and the detail field default to the master
// field's name, and earlier links are dropped first.
void DataSet::setMaster(DataSet *master, const QString &masterField, const QString &paramName,
                        const QString &detailField)
{
    for (const auto &c : std::as_const(m_masterConns))
        QObject::disconnect(c);
    m_masterConns.clear();
    m_master = master;
    m_masterField = masterField;
    m_linkParam = paramName.isEmpty() ? masterField : paramName;
    m_detailField = detailField.isEmpty() ? masterField : detailField;
    m_linkedValue = QVariant();
    if (!master)
        return;
    // A closed master closes this set. An unchanged link value leaves an open set alone. Any other
    // change reopens the set, and open reads the new value through linkFromMaster.
    auto follow = [this] {
        if (!m_master)
            return;
        if (!m_master->isOpen()) {
            close();
            return;
        }
        const QVariant v = m_master->value(m_masterField);
        if (isOpen() && sameValue(v, m_linkedValue) && v.isNull() == m_linkedValue.isNull())
            return;
        close();
        open();
    };
    m_masterConns << QObject::connect(master, &DataSet::currentChanged, this, follow);
    m_masterConns << QObject::connect(master, &DataSet::reset, this, follow);
    m_masterConns << QObject::connect(master, &DataSet::dataChanged, this, [this, follow](int fieldIndex) {
        // dataChanged(-1) stands for the whole row, so it triggers a follow as well.
        if (m_master && (fieldIndex < 0 || m_master->field(fieldIndex).name.compare(m_masterField, Qt::CaseInsensitive) == 0))
            follow();
    });
}

void DataSet::linkFromMaster()
{
    if (!m_master)
        return;
    // A closed master gives a null link value.
    m_linkedValue = m_master->isOpen() ? m_master->value(m_masterField) : QVariant();
    setParam(m_linkParam, m_linkedValue);
}

} // namespace sd::db
