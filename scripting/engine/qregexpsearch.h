#ifndef QREGEXPSEARCH_H
#define QREGEXPSEARCH_H

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct lua_State;
class QProcess;

// A QRegExp search run in a process of its own. Qt's engine cannot be
// interrupted, and some searches take minutes; a script's search that may
// take long runs in the search helper (zandrel_regexpsearch, beside the
// program), which the script's thread waits for while looking at the run's
// clock: the watchdog's question comes on time, "No" lets the search go on,
// and a stop kills the helper at once. One helper serves a run and ends with
// it. The results are Qt's own, computed by QRegExp in the helper.
//
// The helper reads requests from its standard input and writes one answer to
// its standard output for each; each message is a 32-bit length and a
// QDataStream of that many bytes.
struct QRegExpSearchRequest
{
    enum Kind { Index = 0, LastIndex = 1, Exact = 2 };
    QString pattern;
    int caseSensitivity = 1;
    int syntax = 0;
    bool minimal = false;
    int kind = Index;
    int offset = 0;
    int caretMode = 0;
    // False when the text is the one of the helper's last request.
    bool withText = true;
    QString text;
};

// What a search leaves in its QRegExp: the result (indexIn, lastIndexIn; for
// exactMatch 1 or 0), the matched length, the captured texts and the
// positions of the whole match and each capture.
struct QRegExpSearchResult
{
    int result = -1;
    int matchedLength = -1;
    QStringList texts;
    QList<int> positions;
};

inline QDataStream &operator<<(QDataStream &out, const QRegExpSearchRequest &r)
{
    out << r.pattern << qint32(r.caseSensitivity) << qint32(r.syntax) << r.minimal << qint32(r.kind)
        << qint32(r.offset) << qint32(r.caretMode) << r.withText;
    if (r.withText)
        out << r.text;
    return out;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchRequest &r)
{
    qint32 cs = 0, syntax = 0, kind = 0, offset = 0, caret = 0;
    in >> r.pattern >> cs >> syntax >> r.minimal >> kind >> offset >> caret >> r.withText;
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
    return out << qint32(r.result) << qint32(r.matchedLength) << r.texts << r.positions;
}

inline QDataStream &operator>>(QDataStream &in, QRegExpSearchResult &r)
{
    qint32 result = -1, length = -1;
    in >> result >> length >> r.texts >> r.positions;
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
    enum Outcome { Done, Stopped, Failed };

    ~QRegExpSearchWorker();
    QRegExpSearchWorker(const QRegExpSearchWorker &) = delete;
    QRegExpSearchWorker &operator=(const QRegExpSearchWorker &) = delete;

    // Runs request (its text set, withText decided here) in L's helper,
    // started on first use and ended when L closes. Done: result holds Qt's
    // results. Stopped: the run was stopped meanwhile (the helper is ended;
    // the caller raises the stop's error). Failed: error says why (the helper
    // is missing, or ended without an answer).
    static Outcome search(lua_State *L, QRegExpSearchRequest request, QRegExpSearchResult &result, QString &error);

    // Where the helper is looked for: beside the running program.
    static QString program();
    // The process id of L's helper; 0 while it has none.
    static qint64 processId(lua_State *L);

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
};

#endif // QREGEXPSEARCH_H
