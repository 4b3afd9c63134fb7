#ifndef QBOUNDEDREGEX_H
#define QBOUNDEDREGEX_H

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <memory>

struct lua_State;

// A regular expression compiled by the distribution's PCRE2 with the options
// and limits QRegularExpression gives it, so that it matches as Qt's does and
// gives up exactly where Qt's would; Qt then silently answers "no match".
// Scripts reach Qt's matching through name filters and findItems; those
// bindings match with this first and raise a Lua error where it gives up.
class QBoundedRegex
{
public:
    enum Result { NoMatch, Match, TooComplex };

    // pattern in PCRE2's syntax; one that does not compile never matches, as
    // with Qt.
    QBoundedRegex(const QString &pattern, Qt::CaseSensitivity cs);
    ~QBoundedRegex();
    QBoundedRegex(const QBoundedRegex &) = delete;
    QBoundedRegex &operator=(const QBoundedRegex &) = delete;

    // Whether the pattern matches anywhere in subject (QRegularExpression's
    // match(subject).hasMatch()), or TooComplex.
    Result match(QStringView subject) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled; // null when the pattern did not compile
};

// Raises a Lua error at the script line that made the call, when Qt would give
// up matching one of the name filters (wildcards, Qt's QDir syntax) against
// one of names, in the order QDir matches them. cs as the listing's. Looks at
// the run's clock between matches: the watchdog's question comes during a long
// series, and a stopped run ends it with the stop's error.
void checkNameFilters(lua_State *L, const QStringList &filters, const QStringList &names, Qt::CaseSensitivity cs);

// The test findItems of an item view makes of each item, as Qt's model
// matching makes it (QAbstractItemModel::match, the display role) for the
// text and flags a script gives: an exact match compares values as QVariant
// does, the other types compare the value as text, and a regular expression
// or wildcard is matched with Qt's own limits, raising a Lua error at the
// script's line where Qt would silently give up. Each test looks at the run's
// clock first: the watchdog's question comes during a long search, and a
// stopped run ends it with the stop's error.
class QFindItemsMatch
{
public:
    QFindItemsMatch(lua_State *L, const QString &text, int flags);
    ~QFindItemsMatch();
    QFindItemsMatch(const QFindItemsMatch &) = delete;
    QFindItemsMatch &operator=(const QFindItemsMatch &) = delete;

    // Whether an item whose display role holds value is found.
    bool matches(const QVariant &value);

private:
    lua_State *m_state;
    QString m_text;
    int m_type;
    Qt::CaseSensitivity m_cs;
    std::unique_ptr<QBoundedRegex> m_regex; // for the two pattern types
};

#endif // QBOUNDEDREGEX_H
