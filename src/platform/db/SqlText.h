#pragma once
// Small helpers over SQL text shared by the connection and the engine drivers.
#include <QChar>
#include <QString>

namespace sd::db::sqltext {

inline bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

// Applies fn to each stretch of text outside string literals and comments.
template <typename Fn> QString mapOutsideLiterals(const QString &sql, Fn fn)
{
    QString out;
    out.reserve(sql.size() + 16);
    QString chunk;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            out += fn(chunk);
            chunk.clear();
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            out += fn(chunk);
            chunk.clear();
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else {
            chunk += c;
        }
    }
    out += fn(chunk);
    return out;
}

// ISNULL(a, b) becomes COALESCE(a, b) on both engines: ISNULL is an operator keyword in SQLite
// and PostgreSQL has no such function. With ilike, LIKE becomes ILIKE (PostgreSQL), so LIKE
// ignores the case of ASCII letters on both engines as SQLite's does by itself.
QString rewrite(const QString &sql, bool ilike);

} // namespace sd::db::sqltext
