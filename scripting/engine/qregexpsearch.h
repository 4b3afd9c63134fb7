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
    // The bytes its answer may take; a larger one is not sent, the helper
    // answers tooLarge instead. -1: no limit.
    qint64 answerLimit = -1;
    QString text;
};

// What a search leaves in its QRegExp: the result (indexIn, lastIndexIn; for
// exactMatch 1 or 0), the matched length, the positions of the whole match
// and each capture and their lengths (-1 for a capture that took no part;
// the texts are the searched text's, which the program has); and what Qt says
// of the expression built. held: the heap the helper holds after the
// request. tooLarge: the answer would have been larger than the request's
// answerLimit, and holds nothing else.
struct QRegExpSearchResult
{
    int result = -1;
    int matchedLength = -1;
    QList<int> positions;
    QList<int> lengths;
    bool valid = false;
    QString errorString;
    int captureCount = 0;
    qint64 held = 0;
    bool tooLarge = false;
};

// How the helper ends when a build or search needs more memory than its
// limit allows: an allocation failed, whether Qt meets the failure as an
// exception or goes on to crash on it.
constexpr int regExpSearchNoMemoryExit = 3;

inline QDataStream &operator<<(QDataStream &out, const QRegExpSearchRequest &r)
{
    out << r.pattern << qint32(r.caseSensitivity) << qint32(r.syntax) << r.minimal << qint32(r.kind)
        << qint32(r.offset) << qint32(r.caretMode) << r.withText << r.memory << r.answerLimit;
    if (r.withText)
        out << r.text;
    return out;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchRequest &r)
{
    qint32 cs = 0, syntax = 0, kind = 0, offset = 0, caret = 0;
    in >> r.pattern >> cs >> syntax >> r.minimal >> kind >> offset >> caret >> r.withText >> r.memory >> r.answerLimit;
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
    return out << qint32(r.result) << qint32(r.matchedLength) << r.positions << r.lengths << r.valid << r.errorString
               << qint32(r.captureCount) << r.held << r.tooLarge;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchResult &r)
{
    qint32 result = -1, length = -1, captures = 0;
    in >> result >> length >> r.positions >> r.lengths >> r.valid >> r.errorString >> captures >> r.held >> r.tooLarge;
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
    // more than the budget had left, or its answer would not fit the budget
    // (judged by the answer's length before it is read; the helper is
    // ended, but when it refused to send the answer itself).
    // Crashed: Qt's engine crashed the helper (a pattern Qt cannot build).
    // Failed: error says why (the helper is missing, or ended without an
    // answer). The helper is ended after every other outcome but Done.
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
    // has not written all of it. Once its length is known, what reading and
    // decoding it take is charged to L's budget (answerCharge); tooLarge
    // (and true) when that does not fit, the answer left unread.
    bool takeAnswer(lua_State *L, QByteArray &payload, QLuaMemoryCharge &answerCharge, bool &tooLarge);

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
