// The binding fuzzer: random scripts made from what the binding registers,
// each run in a child process of the program's script engine, offscreen.
//   zandrel_bindingfuzz --seeds A-B,C [--jobs N] [--out DIR] a pass over seeds
//   zandrel_bindingfuzz --seeds A --minutes M ...            a long run
//   zandrel_bindingfuzz --coverage --seeds A-B ...            a pass that prints,
//                                                            for every member,
//                                                            in how many scripts
//                                                            it ran
//   zandrel_bindingfuzz --print SEED                         one seed's script
//   zandrel_bindingfuzz --replay FILE                        runs one script
//                                                            as a pass would
// Options of a pass: --statements N (per script), --no-minimise, --budget
// BYTES (the children's memory budget), --corpus DIR (the test content the
// children open a copy of; ZANDREL_CORPUS_DIR, else the source tree's).
// Exit code 1 when a pass or a replay found something; the findings are
// saved as DIR/finding-<seed>-<kind>.lua. --child FILE --marker FILE ... is
// the children's own mode (fuzzchild.h).

#include "fuzzchild.h"
#include "fuzzcoverage.h"
#include "fuzzpass.h"
#include "scriptgenerator.h"

#include "engine/qscriptstate.h"
#include "reference/qscriptreference.h"
#include "reference/qscriptreflection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifndef ZANDREL_CORPUS_DIR
#define ZANDREL_CORPUS_DIR ""
#endif
#ifndef ZANDREL_REFERENCE_TABLES_DIR
#define ZANDREL_REFERENCE_TABLES_DIR ""
#endif

namespace {

const char *argumentAfter(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

// What the reference tables say: the properties that hold a signal's
// handler, and the types of members luabind cannot type.
struct ReferenceFacts
{
    QSet<QString> signalProperties;
    QMap<QString, QString> declaredTypes;
    QMap<QString, QList<int>> enumerations;
};

// The values of a Qt enumeration a member's line names ("Qt::WidgetAttribute
// number"), as Qt declares them.
QList<int> qtEnumerationValues(const QString &text)
{
    static const QRegularExpression named(QStringLiteral("Qt::([A-Za-z]+)"));
    QList<int> values;
    QRegularExpressionMatchIterator it = named.globalMatch(text);
    while (it.hasNext()) {
        QByteArray name = it.next().captured(1).toLatin1();
        // A flags type ("ItemFlags") is declared by its enumeration's name.
        int index = Qt::staticMetaObject.indexOfEnumerator(name.constData());
        if (index < 0 && name.endsWith("s"))
            index = Qt::staticMetaObject.indexOfEnumerator(name.chopped(1).constData());
        if (index < 0 && name.endsWith("Flags"))
            index = Qt::staticMetaObject.indexOfEnumerator((name.chopped(5) + "Flag").constData());
        if (index < 0)
            continue;
        const QMetaEnum e = Qt::staticMetaObject.enumerator(index);
        for (int i = 0; i < e.keyCount(); ++i)
            if (!values.contains(e.value(i)))
                values << e.value(i);
    }
    return values;
}
ReferenceFacts referenceFacts(const QString &tables)
{
    ReferenceFacts facts;
    QScriptReference reference;
    QString error;
    if (tables.isEmpty() || !reference.load(tables, &error))
        return facts;
    for (auto it = reference.classes().cbegin(); it != reference.classes().cend(); ++it) {
        for (auto entry = it->entries.cbegin(); entry != it->entries.cend(); ++entry) {
            if (entry.value().startsWith(QLatin1String("Signal")))
                facts.signalProperties.insert(it.key() + QLatin1Char('.') + entry.key());
            if (const QList<int> values = qtEnumerationValues(entry.value()); !values.isEmpty())
                facts.enumerations.insert(it.key() + QLatin1Char('.') + entry.key(), values);
        }
        for (auto type = it->types.cbegin(); type != it->types.cend(); ++type)
            facts.declaredTypes.insert(it.key() + QLatin1Char('.') + type.key(), type.value());
    }
    return facts;
}

// Of a counting pass, the share of names that ran in at least one script:
// "members 1234 of 1330 ran (92%), global functions 37 of 38 (97%),
// constructors and operators 120 of 128 (93%)". Members are the methods,
// properties and functions of the classes.
QString coverageSummary(const QMap<QString, int> &counts)
{
    enum { Members, Globals, Special, Kinds };
    int all[Kinds] = {};
    int ran[Kinds] = {};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QString &name = it.key();
        if (name == QLatin1String("connect.qtslot"))
            continue;
        const int kind = name.startsWith(QLatin1String("global.")) ? Globals
            : name.section(QLatin1Char('.'), 1).startsWith(QLatin1String("__")) ? Special
                                                                                 : Members;
        ++all[kind];
        if (it.value() > 0)
            ++ran[kind];
    }
    auto share = [&](int kind) {
        return QStringLiteral("%1 of %2 (%3%)").arg(ran[kind]).arg(all[kind]).arg(all[kind] ? 100 * ran[kind] / all[kind] : 0);
    };
    return QStringLiteral("members %1, global functions %2, constructors and operators %3")
        .arg(share(Members), share(Globals), share(Special));
}

int usage()
{
    QTextStream(stderr) << "usage: zandrel_bindingfuzz --seeds A[-B][,C...] [--minutes M] [--jobs N] [--out DIR]\n"
                           "         [--statements N] [--no-minimise] [--budget BYTES] [--tables DIR] [--corpus DIR]\n"
                           "         [--coverage]\n"
                           "       zandrel_bindingfuzz --print SEED [--statements N]\n"
                           "       zandrel_bindingfuzz --replay FILE\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *script = argumentAfter(argc, argv, "--child")) {
        const char *marker = argumentAfter(argc, argv, "--marker");
        const char *budget = argumentAfter(argc, argv, "--budget");
        const char *coverage = argumentAfter(argc, argv, "--coverage");
        FuzzChildOptions child;
        child.scriptPath = QString::fromLocal8Bit(script);
        child.questionMarker = QString::fromLocal8Bit(marker ? marker : "asked");
        child.memoryBudget = budget ? QByteArray(budget).toLongLong() : 0;
        child.coveragePath = coverage ? QString::fromLocal8Bit(coverage) : QString();
        if (const char *late = argumentAfter(argc, argv, "--late"))
            child.lateMarker = QString::fromLocal8Bit(late);
        if (const char *margin = argumentAfter(argc, argv, "--margin"))
            child.questionMargin = std::atoi(margin);
        if (const char *project = argumentAfter(argc, argv, "--project"))
            child.projectDef = QString::fromLocal8Bit(project);
        if (const char *goOn = argumentAfter(argc, argv, "--go-on"))
            child.goOn = std::atoi(goOn);
        if (const char *runs = argumentAfter(argc, argv, "--runs"))
            child.runs = std::max(1, std::atoi(runs));
        if (const char *input = argumentAfter(argc, argv, "--input"))
            child.input = std::strtoull(input, nullptr, 10);
        return runFuzzChild(argc, argv, child);
    }

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    auto value = [&](const QString &name, const QString &fallback = QString()) {
        const int at = int(args.indexOf(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };

    FuzzPassOptions options;
    options.program = QCoreApplication::applicationFilePath();
    options.jobs = value(QStringLiteral("--jobs"), QStringLiteral("2")).toInt();
    options.statements = value(QStringLiteral("--statements"), QStringLiteral("40")).toInt();
    options.outDir = value(QStringLiteral("--out"), QDir::currentPath() + QStringLiteral("/bindingfuzz-findings"));
    options.minutes = value(QStringLiteral("--minutes"), QStringLiteral("0")).toInt();
    options.minimise = !args.contains(QStringLiteral("--no-minimise"));
    if (const qint64 budget = value(QStringLiteral("--budget")).toLongLong(); budget > 0)
        options.memoryBudget = budget;
    options.corpusDir = value(QStringLiteral("--corpus"), qEnvironmentVariable("ZANDREL_CORPUS_DIR", QStringLiteral(ZANDREL_CORPUS_DIR)));
    if (!QFileInfo(options.corpusDir).isDir())
        options.corpusDir.clear();

    if (args.contains(QStringLiteral("--replay"))) {
        QFile file(value(QStringLiteral("--replay")));
        if (!file.open(QIODevice::ReadOnly))
            return usage();
        QByteArray report;
        const QString script = QString::fromUtf8(file.readAll());
        const FuzzOutcome outcome = runFuzzScript(options, FuzzChildPlan::fromScript(script), script, &report);
        if (!outcome.isFinding()) {
            out << "no finding\n";
            return 0;
        }
        out << outcome.kind << " in " << outcome.topFrame << ": " << outcome.summary << "\n";
        QTextStream(stderr) << report;
        return 1;
    }

    QScriptReflection reflection;
    {
        QScriptState state;
        reflection = reflectScriptState(state.state());
    }
    const ReferenceFacts facts =
        referenceFacts(value(QStringLiteral("--tables"), QStringLiteral(ZANDREL_REFERENCE_TABLES_DIR)));
    const ScriptGenerator generator(reflection, facts.signalProperties, facts.declaredTypes, facts.enumerations);

    if (args.contains(QStringLiteral("--print"))) {
        bool ok = false;
        const quint64 seed = value(QStringLiteral("--print")).toULongLong(&ok);
        if (!ok)
            return usage();
        // The plan's line first, so that the script printed replays as its
        // seed runs.
        out << FuzzChildPlan::forSeed(seed, fuzzProjectFolders(options.corpusDir)).header() << "\n"
            << generator.generate(seed, options.statements).text();
        return 0;
    }

    const QString seeds = value(QStringLiteral("--seeds"));
    if (seeds.isEmpty())
        return usage();
    if (!parseSeedList(seeds, &options.seeds) || options.jobs < 1 || options.statements < 1)
        return usage();

    // A counting pass prints the counts alone on its output; its notes and
    // findings go to the error output.
    options.coverage = args.contains(QStringLiteral("--coverage"));
    QTextStream err(stderr);
    QTextStream &notes = options.coverage ? err : out;
    if (options.coverage)
        options.minimise = false;
    QMap<QString, int> counts;
    const QList<FuzzFinding> findings = runFuzzPass(
        generator, options,
        [&notes](const QString &line) {
            notes << line << "\n";
            notes.flush();
        },
        options.coverage ? &counts : nullptr);
    if (options.coverage) {
        for (const QString &name : fuzzCoverageNames(reflection))
            counts.insert(name, counts.value(name));
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            out << it.value() << ' ' << it.key() << '\n';
        out.flush();
        notes << coverageSummary(counts) << "\n";
    }
    for (const FuzzFinding &f : findings) {
        if (f.path.isEmpty())
            continue;
        notes << "\n== " << f.path << "\n";
        QFile saved(f.path);
        if (saved.open(QIODevice::ReadOnly))
            notes << saved.readAll();
    }
    return findings.isEmpty() ? 0 : 1;
}
