#ifndef QBOUNDEDREGEX_H
#define QBOUNDEDREGEX_H

#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <memory>

struct lua_State;

// A regular expression compiled by the distribution's PCRE2 with the options
// QRegularExpression gives it, so that it matches as Qt's does, but whose
// matches give up once they need more steps than any ordinary pattern: Qt
// gives up only at PCRE2's own limit, and then silently answers "no match".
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

// The processor time a series of bounded matches may take in all: each is
// bounded, but a folder of thousands of names is not.
class QMatchBudget
{
public:
    QMatchBudget();
    // True once this thread has worked longer than the limit since made.
    bool exhausted() const;
    static constexpr std::chrono::milliseconds limit{2000};

private:
    std::chrono::nanoseconds m_start;
};

// Raises a Lua error at the script line that made the call, when one of the
// name filters (wildcards, Qt's QDir syntax) cannot be matched against one of
// names, in the order QDir matches them, within the bounds. cs as the listing's.
void checkNameFilters(lua_State *L, const QStringList &filters, const QStringList &names, Qt::CaseSensitivity cs);

// The same for findItems of an item view: text and flags as given to it
// (only the regular expression and wildcard match types are checked), texts
// the item texts it compares.
void checkFindItems(lua_State *L, const QString &text, int flags, const QStringList &texts);

#endif // QBOUNDEDREGEX_H
