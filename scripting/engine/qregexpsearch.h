#ifndef QREGEXPSEARCH_H
#define QREGEXPSEARCH_H

#include "values/qluamemory.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct lua_State;
class QProcess;

// A QRegExp build or search run in a process of its own. Qt's engine cannot
// be interrupted, some builds and searches take minutes or gigabytes, and
// some patterns crash Qt's build; a script's expression that is not cheap to
// build, and a search that may take long, run in the search helper
// (zandrel_regexpsearch, beside the program), which the script's thread waits
// for while looking at the run's clock: the watchdog's question comes on
// time, "No" lets the work go on, and a stop kills the helper at once. One
// helper serves a run and ends with it, or with the program whatever kills
// it. The results are Qt's own, computed by QRegExp in the helper.
//
// The helper's address space is limited to what the run's memory budget has
// left (and what the helper itself needs to run): a build or search past it
// ends the helper with noMemoryExit, and the script gets "not enough memory".
// What the helper holds between requests (its copy of the text, the
// expressions it keeps built) is charged to the run's budget.
//
// The helper reads requests from its standard input and writes one answer to
// its standard output for each; each message is a 32-bit length and a
// QDataStream of that many bytes.
struct QRegExpSearchRequest
{
    // Build only builds the expression (a search's text is not needed).
    enum Kind { Index = 0, LastIndex = 1, Exact = 2, Build = 3 };
    QString pattern;
    int caseSensitivity = 1;
    int syntax = 0;
    bool minimal = false;
    int kind = Index;
    int offset = 0;
    int caretMode = 0;
    // False when the text is the one of the helper's last request.
    bool withText = true;
    // The bytes the helper may take beyond what it holds when the request
    // arrives; -1: no limit.
    qint64 memory = -1;
    QString text;
};

// What a search leaves in its QRegExp: the result (indexIn, lastIndexIn; for
// exactMatch 1 or 0), the matched length, the captured texts and the
// positions of the whole match and each capture; and what Qt says of the
// expression built. held: the heap the helper holds after the request.
struct QRegExpSearchResult
{
    int result = -1;
    int matchedLength = -1;
    QStringList texts;
    QList<int> positions;
    bool valid = false;
    QString errorString;
    int captureCount = 0;
    qint64 held = 0;
};

// How the helper ends when a build or search needs more memory than its
// limit allows.
constexpr int regExpSearchNoMemoryExit = 3;

inline QDataStream &operator<<(QDataStream &out, const QRegExpSearchRequest &r)
{
    out << r.pattern << qint32(r.caseSensitivity) << qint32(r.syntax) << r.minimal << qint32(r.kind)
        << qint32(r.offset) << qint32(r.caretMode) << r.withText << r.memory;
    if (r.withText)
        out << r.text;
    return out;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchRequest &r)
{
    qint32 cs = 0, syntax = 0, kind = 0, offset = 0, caret = 0;
    in >> r.pattern >> cs >> syntax >> r.minimal >> kind >> offset >> caret >> r.withText >> r.memory;
    if (r.withText)
        in >> r.text;
    r.caseSensitivity = cs;
    r.syntax = syntax;
    r.kind = kind;
    r.offset = offset;
    r.caretMode = caret;
    return in;
}

inline QDataStream &operator<<(QDataStream &out, const QRegExpSearchResult &r)
{
    return out << qint32(r.result) << qint32(r.matchedLength) << r.texts << r.positions << r.valid << r.errorString
               << qint32(r.captureCount) << r.held;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchResult &r)
{
    qint32 result = -1, length = -1, captures = 0;
    in >> result >> length >> r.texts >> r.positions >> r.valid >> r.errorString >> captures >> r.held;
    r.captureCount = captures;
    r.result = result;
    r.matchedLength = length;
    return in;
}

// One message as it travels: its length, then its bytes.
template <class T>
QByteArray regExpSearchMessage(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0) << value;
    QDataStream(&bytes, QIODevice::ReadWrite) << quint32(bytes.size() - 4);
    return bytes;
}

// The helper's side of one run.
class QRegExpSearchWorker
{
public:
    enum Outcome { Done, Stopped, Failed, NoMemory, Crashed };

    ~QRegExpSearchWorker();
    QRegExpSearchWorker(const QRegExpSearchWorker &) = delete;
    QRegExpSearchWorker &operator=(const QRegExpSearchWorker &) = delete;

    // Runs request (its text set unless a Build; withText and memory decided
    // here) in L's helper, started on first use and ended when L closes.
    // Raises "not enough memory" (a Lua error) before sending when the copies
    // of the text and the pattern do not fit L's budget. Done: result holds
    // Qt's results. Stopped: the run was stopped meanwhile (the helper is
    // ended; the caller raises the stop's error). NoMemory: the helper needed
    // more than the budget had left. Crashed: Qt's engine crashed the helper
    // (a pattern Qt cannot build). Failed: error says why (the helper is
    // missing, or ended without an answer). The helper is ended after every
    // outcome but Done.
    static Outcome search(lua_State *L, QRegExpSearchRequest request, QRegExpSearchResult &result, QString &error);

    // Where the helper is looked for: beside the running program.
    static QString program();
    // The process id of L's helper; 0 while it has none.
    static qint64 processId(lua_State *L);
    // Ends L's helper, when it has one: the run was stopped, wherever the
    // question came, and nothing the helper holds is wanted any more.
    static void endFor(lua_State *L);

private:
    QRegExpSearchWorker();
    static QRegExpSearchWorker *of(lua_State *L, bool make);
    static int collect(lua_State *L);
    bool start(QString &error);
    void end();
    // Takes one whole answer out of what the helper wrote; false while it
    // has not written all of it.
    bool takeAnswer(QByteArray &payload);

    std::unique_ptr<QProcess> m_process;
    QString m_lastText;
    bool m_hasText = false;
    // The kept text and what the helper holds, charged to the run.
    QLuaMemoryCharge m_textCharge;
    QLuaMemoryCharge m_helperCharge;
    // The address space the next helper starts with; 0: no limit.
    qint64 m_startLimit = 0;
};

#endif // QREGEXPSEARCH_H
