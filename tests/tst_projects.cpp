// Projects in the shell: open, save, save as, close in tabs with the
// questions answered from a script; the status bar's project field and error
// indicator; the recent-file list; backups; the test run in the engine.

#include "actions/qactionmanager.h"
#include "core/qmessages.h"
#include "corpuscopy.h"
#include "core/qmugenmodel.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "history/qhistorymanager.h"
#include "history/bakdlg.h"
#include "testrun/qenginerun.h"
#include "framework/qeditorpanels.h"
#include "imaging/qrgbpalette.h"
#include "testeditors.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "shellenvironment.h"
#include "shellenvironmentfixture.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shell/qprogress.h"
#include "shell/qprojecttemplates.h"
#include "shell/sffversiondlg.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Answers the program's own modal dialogs while a command runs: each time
// one of the given kind comes up, handle runs on it.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<bool(QWidget *)> handle)
        : m_handle(std::move(handle))
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (m_handle(modal))
                    ++handled;
            }
        });
        m_timer.start(10);
    }
    int handled = 0;

private:
    std::function<bool(QWidget *)> m_handle;
    QTimer m_timer;
};

// The SFF version dialog accepted as it comes up, preset to the archive's own version.
bool acceptSffVersion(QWidget *modal)
{
    auto *dialog = qobject_cast<SffVersionDlg *>(modal);
    if (!dialog)
        return false;
    dialog->accept();
    return true;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyFolder(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

// The definitions editor, counting how often the controller hands it a project.
class CountingEditor : public TestEditor
{
public:
    explicit CountingEditor(QEditorHost *host)
        : TestEditor(host, {0, "editor_def", "definitions", 64, ExtraToolbar | EditorPanel, 0, 255, -1})
    {
    }
    void setProject(QProject *project) override
    {
        ++handed;
        TestEditor::setProject(project);
    }
    int handed = 0;
};

// What a hand-over may change in the open projects, one line each.
QStringList projectsState(QInterface *c)
{
    QStringList lines;
    for (int i = 0; i < c->projectCount(); ++i) {
        QProject *p = c->project(i);
        lines << QStringLiteral("%1 %2 | %3 %4 %5 | %6 %7 | %8 %9")
                     .arg(quintptr(p))
                     .arg(p->definitions->text().size())
                     .arg(p->sprites->count())
                     .arg(p->sprites->paletteCount())
                     .arg(p->sprites->fileName())
                     .arg(p->animations->count())
                     .arg(p->airText->fileName() + p->commands->fileName())
                     .arg(p->stateCount())
                     .arg(p->sounds->count())
              + p->sounds->fileName() + p->airText->text() + p->commands->text();
    }
    return lines;
}

// The error indicator's text for the current project's messages.
QString expectedIndicator(QProject *p)
{
    if (p->messages.errorCount() > 0)
        return QStringLiteral("%1 error(s) found!").arg(p->messages.errorCount());
    if (p->messages.warningCount() > 0)
        return QStringLiteral("%1 warnings found!").arg(p->messages.warningCount());
    return QStringLiteral("No issues found!");
}

quint32 u32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// An SFF 1.01 file whose sprite 9000,0 comes without the colours its PCX
// image normally carries (they are cut off and the rest moves up), so that
// the archive itself holds no character palette.
QByteArray withoutPortraitColours(const QByteArray &sff)
{
    const quint32 count = u32(sff, 20);
    const quint32 first = u32(sff, 24);
    QByteArray out = sff.left(first);
    quint32 pos = first;
    for (quint32 i = 0; i < count && pos + 32 <= quint32(sff.size()); ++i) {
        const quint32 next = u32(sff, pos);
        QByteArray sub = sff.mid(pos, 32);
        QByteArray data = sff.mid(pos + 32, next ? next - pos - 32 : u32(sff, pos + 4));
        const quint16 group = qFromLittleEndian<quint16>(sub.constData() + 12);
        const quint16 number = qFromLittleEndian<quint16>(sub.constData() + 14);
        if (group == 9000 && number == 0 && data.size() > 769 && data.at(data.size() - 769) == 0x0C)
            data.chop(769);
        qToLittleEndian<quint32>(next ? quint32(out.size() + 32 + data.size()) : 0, sub.data());
        qToLittleEndian<quint32>(quint32(data.size()), sub.data() + 4);
        out += sub + data;
        if (!next)
            break;
        pos = next;
    }
    return out;
}

QList<QRgb> rgbOf(const QList<QRgb> &colours)
{
    QList<QRgb> rgb;
    for (QRgb c : colours)
        rgb << (c & 0xFFFFFFu);
    return rgb;
}

} // namespace

class TestProjects : public QObject, private ShellEnvironmentFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusBarFollowsTabs();
    void saveAsRoundTrip_data();
    void saveAsRoundTrip();
    void failedSaveAsReportedOnce();
    void saveAsCancelledLeavesEverything_data();
    void saveAsCancelledLeavesEverything();
    void saveAsNamesNewPartsInTheDef();
    void saveAsOfANewStageNamesItsArchive();
    void openingAnOpenProjectSwitchesToIt();
    void saveWritesPalettesOnlyInsideFolder();
    void palettesAreAskedBeforeAnythingIsWritten();
    void saveWritesNoStandInPalette();
    void saveAsksAboutASharedPaletteFile_data();
    void saveAsksAboutASharedPaletteFile();
    void newProjectSavesUnderItsName();
    void closingKeepsATab();
    void recentFiles();
    void projectsOfOneNameToldApart();
    void backups();
    void saveAfterLoadingABackup();
    void testRun();
    void testRunOfNewWork();
    void handedOverFiles_data();
    void handedOverFiles();
    void handedOverPartSavesInPlace();
    void missingCharacterPalette_data();
    void missingCharacterPalette();

private:
    std::unique_ptr<MainWindow> makeWindow() { return std::make_unique<MainWindow>(testEditorFactories(), false); }

};

void TestProjects::init()
{
    openEnvironment();
}

void TestProjects::cleanup()
{
    closeEnvironment();
}

void TestProjects::statusBarFollowsTabs()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QInterface *c = window->controller();
    auto field = [&window]() {
        const QList<QLabel *> labels = window->statusBar()->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (label->text().startsWith(QLatin1String("Project:")))
                return label->text();
        }
        return QString();
    };
    // The empty start project has no engine version.
    QCOMPARE(field(), QStringLiteral("Project: Character, Version: M.U.G.E.N. Beta"));
    // An empty character lacks the sprites every character needs.
    QCOMPARE(c->errorIndicator()->toolTip(),
             QStringLiteral("%1 error(s) found!").arg(c->project()->messages.errorCount()));

    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QCOMPARE(c->errorIndicator()->toolTip(), QStringLiteral("No issues found!"));
    QProject *kfm = c->project();
    QCOMPARE(field(), QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.0"));
    QVERIFY(c->openProject(corpusPath(QStringLiteral("stage0/stage0.def"))));
    QProject *stage = c->project();
    QVERIFY(field().startsWith(QLatin1String("Project: Stage, Version: M.U.G.E.N. ")));

    // Messages of another tab leave the indicator alone until it is current.
    const QString stageTip = c->errorIndicator()->toolTip();
    for (int i = 0; i < 5; ++i)
        kfm->fileMessages()->add(QMessage::Warning, QStringLiteral("warning %1").arg(i));
    QCOMPARE(c->errorIndicator()->toolTip(), stageTip);
    c->tabBar()->setCurrentIndex(0);
    QCOMPARE(c->project(), kfm);
    QCOMPARE(field(), QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.0"));
    QCOMPARE(c->errorIndicator()->toolTip(), QStringLiteral("5 warnings found!"));
    for (int i = 0; i < 3; ++i)
        kfm->fileMessages()->add(QMessage::Error, QStringLiteral("error %1").arg(i));
    QCOMPARE(c->errorIndicator()->toolTip(), QStringLiteral("3 error(s) found!"));
    QTest::qWait(50);
    window->grab().save(screenshotFolder() + QStringLiteral("/projects_two_tabs_errors.png"));

    // Information alone is no issue; the stage's messages do not reach the indicator.
    kfm->fileMessages()->clear();
    kfm->fileMessages()->add(QMessage::Info, QStringLiteral("note"));
    QCOMPARE(c->errorIndicator()->toolTip(), QStringLiteral("No issues found!"));
    stage->fileMessages()->add(QMessage::Error, QStringLiteral("not shown"));
    QCOMPARE(c->errorIndicator()->toolTip(), QStringLiteral("No issues found!"));

    // A version change of another tab does not touch the field; one of the current project does.
    auto setVersion = [](QProject *p, const char *version) {
        QString text = p->definitions->text();
        text.replace(QRegularExpression(QStringLiteral("mugenversion *= *[0-9.]+")),
                     QStringLiteral("mugenversion = ") + QLatin1String(version));
        p->definitions->document->setPlainText(text);
    };
    setVersion(stage, "1.1");
    QTRY_COMPARE(stage->definitions->version(), 0x01010000u);
    QCOMPARE(field(), QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.0"));
    setVersion(kfm, "1.1");
    QTRY_COMPARE(field(), QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.1"));
    c->tabBar()->setCurrentIndex(1);
    QCOMPARE(field(), QStringLiteral("Project: Stage, Version: M.U.G.E.N. 1.1"));
    QVERIFY(c->errorIndicator()->toolTip().endsWith(QLatin1String("error(s) found!")));

    // A fight screen's DEF gives no name: its tab shows the file's name.
    QVERIFY(c->openProject(corpusPath(QStringLiteral("fight/fight.def"))));
    QVERIFY(c->project()->definitions->name().isEmpty());
    QCOMPARE(c->tabBar()->tabText(c->tabBar()->currentIndex()), QStringLiteral("fight.def"));
}

void TestProjects::saveAsRoundTrip_data()
{
    QTest::addColumn<QString>("def");
    QTest::newRow("kfm") << "kfm/kfm.def";
    QTest::newRow("catwalk") << "catwalk/Catwalk.def";
}

void TestProjects::saveAsRoundTrip()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QFETCH(QString, def);
    QTemporaryDir out;
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(def)));
    QProject *project = c->project();

    // The names the user gives: the parts' own names, in the new folder, in
    // the order they are asked.
    DefFileNames names;
    project->definitions->getFiles(names);
    const QDir source(names.folder);
    const QString newDef = out.filePath(QFileInfo(def).fileName());
    m_prompt->fileNames << newDef << out.filePath(source.relativeFilePath(project->sprites->fileName()))
                        << out.filePath(source.relativeFilePath(project->airText->fileName()))
                        << out.filePath(source.relativeFilePath(project->commands->fileName()));
    for (QSyntaxTextEditor *state : std::as_const(project->states))
        m_prompt->fileNames << out.filePath(source.relativeFilePath(state->fileName()));
    m_prompt->fileNames << out.filePath(source.relativeFilePath(project->sounds->fileName()));
    m_prompt->shown.clear();

    ModalAnswerer sff(acceptSffVersion);
    c->fileSaveAs();
    QCOMPARE(sff.handled, 1);
    QVERIFY(m_prompt->fileNames.isEmpty());
    QCOMPARE(m_prompt->shown.first().title, QStringLiteral("Save project"));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QCOMPARE(m_prompt->count(QStringLiteral("save")), 5 + int(project->states.size()));
    QStringList questions;
    for (const ScriptedPrompt::Shown &s : std::as_const(m_prompt->shown))
        if (s.kind == QLatin1String("question"))
            questions << s.title;
    // An SFF 1.01 character's palettes go with the copy, each once, into
    // the new folder under the DEF's names: nothing more is asked, no file
    // name for a palette and no question about them.
    QCOMPARE(questions, QStringList({"Save as UTF-8"}));
    int palettes = 0;
    for (int i = 0; i < 12; ++i) {
        if (names.paletteFiles[i].isEmpty() || project->sprites->findPalette(0, 1, uint(i + 1)) < 0)
            continue;
        const QString written = out.filePath(QString(names.paletteFiles[i]).replace('\\', '/'));
        QVERIFY2(QFileInfo(written).size() == 768, qPrintable(written));
        ++palettes;
    }
    QCOMPARE(palettes > 0, def.startsWith(QLatin1String("catwalk")));
    QCOMPARE(project->definitions->fileName(), newDef);

    // The project now is the new DEF: opening that again brings its tab forward.
    QVERIFY(c->openProject(newDef));
    QCOMPARE(c->project(), project);
    QCOMPARE(c->projectCount(), 1);

    // The copy, read afresh, holds what the original holds.
    QProject original;
    QVERIFY(original.fromFile(corpusPath(def), 0, false, false));
    QProject fresh;
    QVERIFY(fresh.fromFile(newDef, 0, false, false));
    QProject *copy = &fresh;
    QCOMPARE(copy->type(), original.type());
    QCOMPARE(copy->definitions->text(), original.definitions->text());
    QCOMPARE(copy->airText->text(), original.airText->text());
    QCOMPARE(copy->commands->text(), original.commands->text());
    QCOMPARE(copy->stateCount(), original.stateCount());
    for (int i = 0; i < original.stateCount(); ++i)
        QCOMPARE(copy->state(i)->text(), original.state(i)->text());
    QCOMPARE(copy->sprites->version(), original.sprites->version());
    QCOMPARE(copy->sprites->count(), original.sprites->count());
    for (uint i = 0; i < original.sprites->count(); i += 7) {
        QCOMPARE(copy->sprites->at(i)->subItem(), original.sprites->at(i)->subItem());
        QCOMPARE(copy->sprites->at(i)->image(Default).convertToFormat(QImage::Format_ARGB32),
                 original.sprites->at(i)->image(Default).convertToFormat(QImage::Format_ARGB32));
    }
    for (uint n = 1; n <= 12; ++n) {
        const int k = original.sprites->findPalette(0, 1, n);
        const int k2 = copy->sprites->findPalette(0, 1, n);
        QCOMPARE(k2 >= 0, k >= 0);
        if (k >= 0)
            QCOMPARE(copy->sprites->paletteAt(uint(k2))->colors(), original.sprites->paletteAt(uint(k))->colors());
    }
    QCOMPARE(copy->sounds->count(), original.sounds->count());
    for (int i = 0; i < original.sounds->count(); ++i)
        QCOMPARE(copy->sounds->sample(uint(i)), original.sounds->sample(uint(i)));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
}

void TestProjects::failedSaveAsReportedOnce()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir out;
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("stage0/stage0.def"))));
    // The sprites are to go below a plain file: that part cannot be written.
    QVERIFY(writeAll(out.filePath(QStringLiteral("blocker")), "x"));
    const QString newDef = out.filePath(QStringLiteral("stage0.def"));
    m_prompt->fileNames << newDef << out.filePath(QStringLiteral("blocker/stage0.sff"));
    m_prompt->shown.clear();
    ModalAnswerer sff(acceptSffVersion);
    c->fileSaveAs();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QString text;
    for (const ScriptedPrompt::Shown &s : std::as_const(m_prompt->shown))
        if (s.kind == QLatin1String("warning"))
            text = s.text;
    QVERIFY2(text.contains(QLatin1String("SFF")) && text.contains(QLatin1String("blocker/stage0.sff")),
             qPrintable(text));
    // All or nothing: the DEF was not written either, and keeps its old name.
    QVERIFY(!QFile::exists(newDef));
    QCOMPARE(c->project()->definitions->fileName(), corpusPath(QStringLiteral("stage0/stage0.def")));
}

void TestProjects::saveAsCancelledLeavesEverything_data()
{
    // How many names are given before the cancel (the DEF's first), and
    // whether the SFF version dialog is cancelled instead, or the archive is
    // to go out as SFF 1.01 and the "Save SFF" box, which names the palettes
    // that format drops, is answered No: the new DEF would name a sprites
    // file that was never written, so that ends the Save as too, and says so.
    QTest::addColumn<int>("given");
    QTest::addColumn<bool>("cancelVersion");
    QTest::addColumn<bool>("refuseSprites");
    QTest::newRow("SFF version") << 1 << true << false;
    QTest::newRow("sprites name") << 1 << false << false;
    QTest::newRow("animations name") << 2 << false << false;
    QTest::newRow("second states name") << 5 << false << false;
    QTest::newRow("No at Save SFF") << 1 << false << true;
}

void TestProjects::saveAsCancelledLeavesEverything()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QFETCH(int, given);
    QFETCH(bool, cancelVersion);
    QFETCH(bool, refuseSprites);
    QTemporaryDir out;
    auto window = makeWindow();
    QInterface *c = window->controller();
    const QString def = corpusPath(QStringLiteral("kfm/kfm.def"));
    QVERIFY(c->openProject(def));
    QProject *p = c->project();
    const QString text = p->definitions->text();
    const QString sff = p->sprites->fileName();
    const uint archiveVersion = p->sprites->version();
    const QStringList names = {"kfm.def", "kfm.sff", "kfm.air", "kfm.cmd", "kfm.cns", "common1.cns", "kfm.snd"};
    for (int i = 0; i < given; ++i)
        m_prompt->fileNames << out.filePath(names.at(i));
    m_prompt->shown.clear();
    QStringList questions;
    m_prompt->onQuestion = [&questions](const ScriptedPrompt::Shown &shown) { questions << shown.title; };
    // UTF-8: No; "Save SFF": No.
    m_prompt->answers = {QUserPrompt::No, QUserPrompt::No};
    ModalAnswerer version([cancelVersion, refuseSprites](QWidget *modal) {
        auto *dialog = qobject_cast<SffVersionDlg *>(modal);
        if (!dialog)
            return false;
        if (refuseSprites)
            dialog->versions()->setCurrentIndex(dialog->versions()->findData(uint(QSprites::Version101)));
        cancelVersion ? dialog->reject() : dialog->accept();
        return true;
    });
    c->fileSaveAs();
    m_prompt->onQuestion = nullptr;
    m_prompt->answers.clear();
    QCOMPARE(version.handled, 1);
    QVERIFY(m_prompt->fileNames.isEmpty());
    // Nothing asked after the cancel, nothing written, no name changed;
    // nothing told but for the refused sprites.
    QCOMPARE(m_prompt->count(QStringLiteral("save")), cancelVersion || refuseSprites ? 1 : given + 1);
    QCOMPARE(questions.contains(QStringLiteral("Save SFF")), refuseSprites);
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), refuseSprites ? 1 : 0);
    if (refuseSprites) {
        const ScriptedPrompt::Shown told = m_prompt->shown.last();
        QCOMPARE(told.title, QStringLiteral("Save project"));
        QVERIFY2(told.text.contains(QLatin1String("not saved")) && told.text.contains(QLatin1String("SFF")),
                 qPrintable(told.text));
    }
    QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(p->definitions->fileName(), def);
    QCOMPARE(p->sprites->fileName(), sff);
    QCOMPARE(p->sprites->version(), archiveVersion);
    QCOMPARE(p->definitions->text(), text);
    QVERIFY(!p->definitions->isModified());
}

void TestProjects::saveAsNamesNewPartsInTheDef()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir out;
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *p = c->project();
    QCOMPARE(p->stateCount(), 2);
    const QString newDef = out.filePath(QStringLiteral("fighter/fighter.def"));
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("fighter/art"))));
    m_prompt->fileNames << newDef << out.filePath(QStringLiteral("fighter/art/fighter.sff"))
                        << out.filePath(QStringLiteral("fighter/fighter.air"))
                        << out.filePath(QStringLiteral("fighter/fighter.cmd"))
                        << out.filePath(QStringLiteral("fighter/fighter.cns"))
                        << out.filePath(QStringLiteral("fighter/common1.cns"))
                        << out.filePath(QStringLiteral("fighter/my sounds.snd"));
    m_prompt->shown.clear();
    ModalAnswerer sff(acceptSffVersion);
    // The progress box says what it shows.
    QStringList progressTitles;
    connect(p, &QProject::progress, this, [&progressTitles](uint, uint, bool &) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgress *>(w) && w->isVisible() && !progressTitles.contains(w->windowTitle()))
                progressTitles << w->windowTitle();
    });
    c->fileSaveAs();
    QCOMPARE(progressTitles, QStringList({"Saving project..."}));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QVERIFY(m_prompt->fileNames.isEmpty());

    // Each part's dialog opens in the new folder on the part's own name,
    // titled for it; the UTF-8 question names the file.
    QStringList titles, folders;
    QString utf8;
    for (const ScriptedPrompt::Shown &s : std::as_const(m_prompt->shown)) {
        if (s.kind == QLatin1String("save")) {
            titles << s.title;
            folders << s.folder;
        } else if (s.title == QLatin1String("Save as UTF-8")) {
            utf8 = s.text;
        }
    }
    QCOMPARE(titles.mid(1), QStringList({"Save the sprites file kfm.sff as", "Save the animations file kfm.air as",
                                         "Save the commands file kfm.cmd as", "Save the states file kfm.cns as",
                                         "Save the states file common1.cns as", "Save the sounds file kfm.snd as"}));
    const QString folder = out.filePath(QStringLiteral("fighter"));
    QCOMPARE(folders.mid(1), QStringList({folder + "/kfm.sff", folder + "/kfm.air", folder + "/kfm.cmd",
                                          folder + "/kfm.cns", folder + "/common1.cns", folder + "/kfm.snd"}));
    QVERIFY2(utf8.contains(QLatin1String("fighter.def")), qPrintable(utf8));

    // The new DEF names the parts as they were saved, so the copy opens whole.
    const QString written = QString::fromUtf8(readAll(newDef));
    for (const char *name : {"art/fighter.sff", "fighter.air", "fighter.cmd", "fighter.cns", "\"my sounds.snd\""})
        QVERIFY2(written.contains(QLatin1String(name)), name);
    QCOMPARE(p->definitions->text(), QString(written).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QProject fresh;
    QVERIFY(fresh.fromFile(newDef, 0, false, false));
    QProject *copy = &fresh;
    QCOMPARE(copy->fileMessages()->rowCount(), 0);
    QCOMPARE(copy->sprites->count(), p->sprites->count());
    QCOMPARE(copy->animations->count(), p->animations->count());
    QCOMPARE(copy->commands->text(), p->commands->text());
    QCOMPARE(copy->stateCount(), 2);
    QCOMPARE(copy->state(0)->text(), p->state(0)->text());
    QCOMPARE(copy->sounds->count(), p->sounds->count());
}

// Project > Save as of a new stage whose archive is named dusk.sff when
// asked: the DEF names dusk.sff, the copy opens with its sprites, and F7
// tells of a DEF line whose file is gone.
void TestProjects::saveAsOfANewStageNamesItsArchive()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir out;
    auto window = makeWindow();
    QInterface *c = window->controller();
    struct Template : QProjectTemplates
    {
        bool choose(QWidget *, QString &name) override
        {
            name = QStringLiteral("Stage/Sunset");
            return true;
        }
        bool fill(QWidget *, const QString &, QProject *project) override
        {
            project->definitions->insertText(
                QStringLiteral("[Info]\nname = \"Sunset\"\n\n[BGdef]\nspr = sunset.sff\n"));
            return project->sprites->fromFile(corpusPath(QStringLiteral("stage0/stage0.sff")), true);
        }
    } filler;
    QProjectTemplates *before = QProjectTemplates::instance();
    QProjectTemplates::setInstance(&filler);
    c->fileNew();
    QProjectTemplates::setInstance(before);
    QProject *p = c->project();
    // The kind follows the DEF's groups once its outline is built.
    QTRY_COMPARE(p->type(), Stage);

    const QString def = out.filePath(QStringLiteral("dusk.def"));
    m_prompt->fileNames << def << out.filePath(QStringLiteral("dusk.sff"));
    ModalAnswerer sff(acceptSffVersion);
    c->actions()->action(QStringLiteral("file_saveas"))->trigger();
    QCOMPARE(sff.handled, 1);
    QVERIFY(m_prompt->fileNames.isEmpty());
    QVERIFY(readAll(def).contains("spr = dusk.sff"));
    QProject copy;
    QVERIFY(copy.fromFile(def, 0, false, false));
    QCOMPARE(copy.sprites->count(), p->sprites->count());

    // F7 reads the DEF's lines as they stand.
    const auto check = [&]() {
        m_prompt->shown.clear();
        c->actions()->action(QStringLiteral("file_check_errors"))->trigger();
        return m_prompt->shown.isEmpty() ? QString() : m_prompt->shown.last().text;
    };
    QVERIFY(!check().contains(QLatin1String("does not exist")));
    QVERIFY(QFile::remove(out.filePath(QStringLiteral("dusk.sff"))));
    QVERIFY2(check().contains(QLatin1String("The file \"dusk.sff\" does not exist.")), qPrintable(check()));
}

void TestProjects::openingAnOpenProjectSwitchesToIt()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *kfm = c->project();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("stage0/stage0.def"))));
    QCOMPARE(c->projectCount(), 2);
    // The same file under another spelling of its path: its tab comes forward.
    QVERIFY(c->openProject(corpusPath(QStringLiteral("stage0/../kfm/./kfm.def"))));
    QCOMPARE(c->projectCount(), 2);
    QCOMPARE(c->project(), kfm);
    QCOMPARE(c->tabBar()->currentIndex(), 0);
}

void TestProjects::saveWritesPalettesOnlyInsideFolder()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("catwalk"));
    QVERIFY(copyFolder(corpusPath(QStringLiteral("catwalk")), folder));
    auto window = makeWindow();
    QInterface *c = window->controller();
    const QString def = folder + QStringLiteral("/Catwalk.def");
    // One palette name leads out of the project's folder.
    QByteArray text = readAll(def);
    const int at = text.indexOf("pal1");
    QVERIFY(at >= 0);
    const int end = text.indexOf('\n', at);
    text.replace(at, end - at, "pal1 = ../outside.act");
    QVERIFY(writeAll(def, text));
    // The project reads that palette, so it is one a save writes.
    const QString outside = work.filePath(QStringLiteral("outside.act"));
    const QByteArray outsideBytes = readAll(folder + QStringLiteral("/Palettes/Default.act"));
    QCOMPARE(outsideBytes.size(), 768);
    QVERIFY(writeAll(outside, outsideBytes));
    QVERIFY(c->openProject(def));
    QProject *p = c->project();
    QCOMPARE(p->sprites->version(), 0x01000100u);
    DefFileNames names;
    p->definitions->getFiles(names);
    QVERIFY(!names.paletteFiles[1].isEmpty());
    const QString second = folder + QLatin1Char('/') + QString(names.paletteFiles[1]).replace('\\', '/');
    QFile::remove(second);
    // A write there would replace these bytes.
    const QByteArray marker(768, 'Z');
    QVERIFY(writeAll(outside, marker));

    m_prompt->shown.clear();
    m_prompt->answers << QUserPrompt::Yes;         // save the palettes
    m_prompt->fileNames << QString();               // the leaving name asked again: cancelled
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QCOMPARE(m_prompt->count(QStringLiteral("save")), 1);
    QCOMPARE(readAll(outside), marker);
    QVERIFY(QFile::exists(second));
    QCOMPARE(QFileInfo(second).size(), 768);
}

// An SFF 1.01 character whose first palette file is gone and whose archive
// carries no colours for it: the project shows an all-black palette 1,1 in
// its place. Saving the palettes writes the others as they were and no file
// for that one, until the user changes it: then it is their work, and goes
// where the DEF's line says.
void TestProjects::saveWritesNoStandInPalette()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    CorpusCopy copy(QStringLiteral("catwalk"));
    const QString sff = copy.filePath(QStringLiteral("Sprite.sff"));
    QVERIFY(writeAll(sff, withoutPortraitColours(readAll(sff))));
    const QString gone = copy.filePath(QStringLiteral("Palettes/Default.act"));
    QVERIFY(QFile::remove(gone));
    QMap<QString, QByteArray> palettes;
    for (const QString &file : filesBelow(copy.path())) {
        if (file.endsWith(QLatin1String(".act")))
            palettes.insert(file, readAll(copy.filePath(file)));
    }
    QVERIFY(palettes.size() > 1);

    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(copy.filePath(QStringLiteral("Catwalk.def")))); // no palette chosen: all black
    QProject *p = c->project();
    const int k = p->sprites->findPalette(0, 1, 1);
    QVERIFY(k >= 0);
    QSpritePalette *first = p->sprites->paletteAt(uint(k));
    QCOMPARE(rgbOf(first->colors()), QList<QRgb>(256, 0u));
    QVERIFY(!p->savesPalette(0));

    m_prompt->answers << QUserPrompt::Yes; // save the palettes
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1); // the one of the opening
    QVERIFY(!QFile::exists(gone));
    QStringList files = filesBelow(copy.path()).filter(QStringLiteral(".act"));
    QCOMPARE(files, palettes.keys());
    for (auto it = palettes.cbegin(); it != palettes.cend(); ++it)
        QVERIFY2(readAll(copy.filePath(it.key())) == it.value(), qPrintable(it.key()));

    // The user's own colours in that slot are saved.
    QVector<QRgb> colours(256, qRgb(0, 0, 0));
    colours[1] = qRgb(10, 200, 30);
    first->setColors(colours, NoShare);
    QVERIFY(p->savesPalette(0));
    m_prompt->answers << QUserPrompt::Yes;
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(QFile::exists(gone));
    QCOMPARE(QFileInfo(gone).size(), 768);
    QRGBPal written;
    QRGBPalette reader(&written);
    QVERIFY(reader.load(gone));
    QCOMPARE(written[1].toQRgb() & 0xFFFFFFu, colours[1] & 0xFFFFFFu);
    // The file it now has is kept up from here on.
    first->setColors(QVector<QRgb>(256, qRgb(0, 0, 0)), NoShare);
    QVERIFY(p->savesPalette(0));
}

// File > Save of a character whose pal1 to pal3 name one file, after
// colours were loaded into palette 1,3 alone (No to "Palette changes"):
// the save asks before writing whether 1,3 gets a file of its own or goes
// into the shared one, and the files then hold what the answer said.
void TestProjects::saveAsksAboutASharedPaletteFile_data()
{
    QTest::addColumn<bool>("own");
    QTest::newRow("own file") << true;
    QTest::newRow("shared file") << false;
}

void TestProjects::saveAsksAboutASharedPaletteFile()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QFETCH(bool, own);
    CorpusCopy copy(QStringLiteral("catwalk"));
    const QString def = copy.namingOneFile(QStringLiteral("Catwalk.def"),
                                           {"Palettes/GreenFill.act", "Palettes/RedFill.act"}, "Palettes/Default.act");
    QVERIFY(!def.isEmpty());
    const QByteArray text = readAll(def);
    const QString shared = copy.filePath(QStringLiteral("Palettes/Default.act"));
    const QByteArray sharedBytes = readAll(shared);

    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(def));
    QProject *p = c->project();
    const auto colours = [](QProject *project, int number) {
        const int k = project->sprites->findPalette(0, 1, uint(number));
        return k < 0 ? QList<QRgb>() : rgbOf(project->sprites->paletteAt(uint(k))->colors());
    };
    const QList<QRgb> old = colours(p, 1);
    QCOMPARE(colours(p, 3), old);
    QVector<QRgb> loaded(old.cbegin(), old.cend());
    for (int i = 1; i <= 16; ++i)
        loaded[i] = qRgb(20, 240, i * 11);
    m_prompt->shown.clear();
    m_prompt->answers << QUserPrompt::No; // "Palette changes": this palette only
    p->sprites->paletteAt(uint(p->sprites->findPalette(0, 1, 3)))->setColors(loaded, AskToShare);
    QCOMPARE(m_prompt->shown.last().title, QStringLiteral("Palette changes"));
    const QList<QRgb> changed = colours(p, 3);
    QCOMPARE(colours(p, 2), old);

    QStringList seen;
    m_prompt->onQuestion = [&](const ScriptedPrompt::Shown &shown) {
        seen << shown.title + (readAll(def) == text ? QStringLiteral(": unwritten") : QStringLiteral(": written"));
    };
    m_prompt->shown.clear();
    m_prompt->answers << QUserPrompt::Yes // save the palettes
                      << (own ? QUserPrompt::Yes : QUserPrompt::No); // own file, or the shared one
    c->fileSave();
    m_prompt->onQuestion = nullptr;
    QCOMPARE(seen, QStringList({"Save as...: unwritten", "Shared palette file: unwritten"}));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QVERIFY(m_prompt->shown.last().text.contains(QLatin1String("\"Palettes/Default.act\"")));

    QCOMPARE(readAll(shared) == sharedBytes, own);
    const QString ownFile = copy.filePath(QStringLiteral("Default-pal3.act"));
    QCOMPARE(QFileInfo::exists(ownFile), own);
    QCOMPARE(readAll(def).contains("pal3    = Default-pal3.act"), own);
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QCOMPARE(colours(&reopened, 1), own ? old : changed);
    QCOMPARE(colours(&reopened, 2), own ? old : changed);
    QCOMPARE(colours(&reopened, 3), changed);
    // The window's project shows what the files hold.
    QCOMPARE(colours(p, 1), own ? old : changed);
}

// The question of an old archive's palettes comes before the save writes
// anything, so that whatever the answer the files change together.
void TestProjects::palettesAreAskedBeforeAnythingIsWritten()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("catwalk"));
    QVERIFY(copyFolder(corpusPath(QStringLiteral("catwalk")), folder));
    auto window = makeWindow();
    QInterface *c = window->controller();
    const QString def = folder + QStringLiteral("/Catwalk.def");
    QVERIFY(c->openProject(def));
    QCOMPARE(c->project()->sprites->version(), 0x01000100u);
    const QByteArray before = readAll(def);
    QVERIFY(writeAll(def, before + "; stale\r\n"));
    QStringList seen;
    m_prompt->onQuestion = [&](const ScriptedPrompt::Shown &) {
        seen << (readAll(def).endsWith("; stale\r\n") ? QStringLiteral("unwritten") : QStringLiteral("written"));
    };
    m_prompt->answers << QUserPrompt::No;
    c->fileSave();
    QCOMPARE(seen, QStringList({"unwritten"}));
    QVERIFY(!readAll(def).endsWith("; stale\r\n"));

    // Save as asks "Save as UTF-8" before writing, and nothing about the
    // palettes: the copy always takes them.
    QVERIFY(writeAll(def, before + "; stale\r\n"));
    m_prompt->answers << QUserPrompt::No;
    m_prompt->fileNames << def;
    ModalAnswerer version(acceptSffVersion);
    c->fileSaveAs();
    m_prompt->onQuestion = nullptr;
    QCOMPARE(seen, QStringList({"unwritten", "unwritten"}));
}

// File > New, then Save: one question, where the DEF goes, opening where the
// user keeps projects; the tab then bears the project's own name.
void TestProjects::newProjectSavesUnderItsName()
{
    QTemporaryDir work;
    QTemporaryDir kept;
    setting(QStringLiteral("proj_path")) = kept.path();
    auto window = makeWindow();
    QInterface *c = window->controller();
    // A template fills the project before it gets its tab.
    struct Template : QProjectTemplates
    {
        bool choose(QWidget *, QString &name) override
        {
            name = QStringLiteral("Test/Tester");
            return true;
        }
        bool fill(QWidget *, const QString &, QProject *project) override
        {
            project->definitions->insertText(
                QStringLiteral("[Info]\nname = \"Tester\"\n\n[Files]\ncmd = tester.cmd\n"));
            project->commands->insertText(QStringLiteral("[Command]\nname = \"a\"\ncommand = a\ntime = 1\n"));
            return true;
        }
    } filler;
    QProjectTemplates *before = QProjectTemplates::instance();
    QProjectTemplates::setInstance(&filler);
    c->fileNew();
    QProjectTemplates::setInstance(before);
    QProject *p = c->project();
    const int tab = c->tabBar()->currentIndex();
    QVERIFY(c->tabBar()->tabText(tab).startsWith(QStringLiteral("Project ")));
    QVERIFY(p->isNew());

    // Cancelled: nothing written, nothing reported.
    m_prompt->shown.clear();
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("save")), 1);
    QCOMPARE(m_prompt->shown.first().title, QStringLiteral("Save project"));
    // In the folder kept, on the project's name.
    const QFileInfo proposed(m_prompt->shown.first().folder);
    QCOMPARE(proposed.path(), kept.path());
    QVERIFY2(proposed.fileName().startsWith(QStringLiteral("Project ")) && proposed.suffix() == QStringLiteral("def"),
             qPrintable(proposed.fileName()));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QVERIFY(p->isNew());

    m_prompt->shown.clear();
    const QString def = work.filePath(QStringLiteral("tester.def"));
    m_prompt->fileNames << def;
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("save")), 1);
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QVERIFY(QFile::exists(def));
    QVERIFY(readAll(work.filePath(QStringLiteral("tester.cmd"))).contains("command = a"));
    QCOMPARE(c->tabBar()->tabText(tab), QStringLiteral("Tester"));
    QVERIFY(c->history()->files().contains(def));
    QCOMPARE(p->pathSetting(QStringLiteral("proj_path")), work.path());
}

void TestProjects::closingKeepsATab()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    c->newProject(false);
    c->newProject(false);
    QCOMPARE(c->projectCount(), 3);
    // One modified project whose changes the user keeps stays alone.
    QProject *kept = c->project(1);
    kept->sprites->setModified(true);
    m_prompt->answers << QUserPrompt::No;
    c->fileCloseAll();
    QCOMPARE(m_prompt->count(QStringLiteral("question")), 1);
    QCOMPARE(c->project(), kept);
    QCOMPARE(c->projectCount(), 1);
    QCOMPARE(c->tabBar()->count(), 1);
    // Closing the only project first makes a new one: the bar is never empty.
    m_prompt->answers << QUserPrompt::Yes;
    c->fileClose();
    QCOMPARE(c->projectCount(), 1);
    QVERIFY(c->project());
    QVERIFY(c->project()->isEmpty());
    QVERIFY(c->tabBar()->tabText(0).startsWith(QLatin1String("Project ")));
}

void TestProjects::recentFiles()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    const QString kfm = corpusPath(QStringLiteral("kfm/kfm.def"));
    const QString stage = corpusPath(QStringLiteral("stage0/stage0.def"));
    {
        auto window = makeWindow();
        QInterface *c = window->controller();
        QVERIFY(c->openProject(kfm));
        QVERIFY(c->openProject(stage));
        QVERIFY(c->openProject(kfm));
        QCOMPARE(c->history()->files(), QStringList({kfm, stage}));
        QVERIFY(c->openProject(corpusPath(QStringLiteral("fonts/num1.fnt"))));
        QCOMPARE(c->history()->files().size(), 2); // fonts are not remembered
    }
    QVERIFY(QFile::exists(QInterface::historyPath()));
    auto window = makeWindow();
    QInterface *c = window->controller();
    QCOMPARE(c->history()->files(), QStringList({kfm, stage}));
    // The recent-files menu opens its entry.
    QMenu *menu = nullptr;
    for (QMenu *m : window->findChildren<QMenu *>()) {
        for (QAction *a : m->actions())
            if (a->data().toString() == stage)
                menu = m;
    }
    QVERIFY(menu);
    for (QAction *a : menu->actions())
        if (a->data().toString() == stage)
            a->trigger();
    QCOMPARE(c->project()->definitions->fileName(), stage);
    QCOMPARE(c->history()->files().first(), stage);
}

// Two copies of kfm from two folders: the tabs and the recent entries carry
// the same name, and each tip the DEF's path; the question on closing names
// the project and its DEF.
void TestProjects::projectsOfOneNameToldApart()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir work;
    const QString first = work.filePath(QStringLiteral("one"));
    const QString second = work.filePath(QStringLiteral("two & more"));
    QVERIFY(copyFolder(corpusPath(QStringLiteral("kfm")), first));
    QVERIFY(copyFolder(corpusPath(QStringLiteral("kfm")), second));
    const QString defs[] = {first + QStringLiteral("/kfm.def"), second + QStringLiteral("/kfm.def")};
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(defs[0]));
    QVERIFY(c->openProject(defs[1]));
    QCOMPARE(c->projectCount(), 2);
    QTabBar *tabs = c->tabBar();
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(tabs->tabText(i), QStringLiteral("Kung Fu Man"));
        QCOMPARE(tabs->tabToolTip(i), QDir::toNativeSeparators(defs[i]));
    }
    // A new project says it has no file yet.
    c->newProject(false);
    QCOMPARE(tabs->tabToolTip(2), QStringLiteral("Not saved yet"));

    // The recent entries: numbered, most recent first, the path as their tip.
    QMenu *recent = nullptr;
    for (QMenu *m : window->findChildren<QMenu *>()) {
        for (QAction *a : m->actions())
            if (a->data().toString() == defs[0])
                recent = m;
    }
    QVERIFY(recent);
    QVERIFY(recent->toolTipsVisible());
    QCOMPARE(recent->toolTip(), QStringLiteral("Open a recent project"));
    QCOMPARE(recent->title(), QStringLiteral("Open &recent"));
    QStringList texts, tips;
    for (QAction *a : recent->actions()) {
        if (a->isSeparator())
            continue;
        texts << a->text();
        tips << a->toolTip();
    }
    QCOMPARE(texts, QStringList({QStringLiteral("&1 Kung Fu Man"), QStringLiteral("&2 Kung Fu Man"),
                                 QStringLiteral("&Open all"), QStringLiteral("&Clear")}));
    QCOMPARE(tips.mid(0, 2), QStringList({QDir::toNativeSeparators(defs[1]), QDir::toNativeSeparators(defs[0])}));
    // A name with '&' shows it; its mnemonic stays the number.
    c->history()->rename(defs[1], QStringLiteral("Tom & Jerry"));
    QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("&1 Tom && Jerry"));
    c->history()->rename(defs[1], QStringLiteral("Kung Fu Man"));

    // Closing asks about the state file and names the project it belongs to.
    c->projTabsChanged(1);
    QProject *p = c->project();
    QVERIFY(p->stateCount() > 0);
    QSyntaxTextEditor *state = p->state(0);
    state->document->setModified(true);
    m_prompt->answers << QUserPrompt::No;
    c->fileClose();
    QCOMPARE(c->projectCount(), 3);
    QCOMPARE(m_prompt->count(QStringLiteral("question")), 1);
    const QString asked = m_prompt->shown.last().text;
    QVERIFY2(asked.startsWith(QStringLiteral("Closing the project 'Kung Fu Man' (%1).\n\n")
                                  .arg(QDir::toNativeSeparators(defs[1]))),
             qPrintable(asked));
    QVERIFY2(asked.endsWith(QStringLiteral("Do you really want to discard the changes made in '%1'?")
                                .arg(state->title().isEmpty() ? QFileInfo(state->fileName()).fileName()
                                                              : state->title())),
             qPrintable(asked));
    // A part's own New, outside a close, asks as before.
    m_prompt->answers << QUserPrompt::No;
    QVERIFY(!state->confirmDiscard());
    QVERIFY(m_prompt->shown.last().text.startsWith(QLatin1String("Do you really")));
    state->document->setModified(false);
}

void TestProjects::backups()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    auto window = makeWindow();
    QInterface *c = window->controller();
    // A project never saved has no backups: nothing is asked, nothing changes.
    QProject *start = c->project();
    c->fileLoadBackup();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QCOMPARE(c->project(), start);

    QTemporaryDir work;
    QVERIFY(copyFolder(corpusPath(QStringLiteral("stage0")), work.path()));
    const QString def = work.filePath(QStringLiteral("stage0.def"));
    QVERIFY(c->openProject(def));
    QProject *p = c->project();
    const QString original = p->definitions->text();
    c->fileBackup();
    const QStringList made = QDir(work.filePath(QStringLiteral("backup")))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    QVERIFY(QFile::exists(work.filePath(QStringLiteral("backup/") + made.first() + QStringLiteral("/stage0.def"))));

    p->sprites->setModified(true);
    // Unsaved changes kept: the backup is not even offered.
    m_prompt->answers << QUserPrompt::No;
    int dialogs = 0;
    ModalAnswerer none([&dialogs](QWidget *modal) {
        if (auto *d = qobject_cast<BakDlg *>(modal)) {
            ++dialogs;
            d->listView()->setCurrentIndex(d->listView()->model()->index(0, 0));
            d->accept();
            return true;
        }
        return false;
    });
    c->fileLoadBackup();
    QCOMPARE(dialogs, 0);
    QCOMPARE(c->project(), p);
    // Changes given up: the backup replaces the project in its tab.
    m_prompt->answers << QUserPrompt::Yes;
    c->fileLoadBackup();
    QCOMPARE(dialogs, 1);
    QCOMPARE(c->projectCount(), 1);
    QVERIFY(c->project() != p);
    QCOMPARE(c->project()->definitions->text(), original);
    // It keeps the project's own file names, so a Save writes over them.
    QCOMPARE(c->project()->definitions->fileName(), def);
}

// A restored backup differs from the project's files on disk: Save writes
// every restored part, even when only modified parts are saved.
void TestProjects::saveAfterLoadingABackup()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QTemporaryDir work;
    QVERIFY(copyFolder(corpusPath(QStringLiteral("kfm")), work.path()));
    const QString def = work.filePath(QStringLiteral("kfm.def"));
    const QString cmd = work.filePath(QStringLiteral("kfm.cmd"));
    const QString sff = work.filePath(QStringLiteral("kfm.sff"));
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(def));
    c->fileBackup();
    const QStringList made = ::backups(work.path());
    QCOMPARE(made.size(), 1);
    // Create backup tells where it wrote.
    QCOMPARE(m_prompt->count(QStringLiteral("information")), 1);
    QVERIFY2(m_prompt->shown.last().text.contains(work.filePath(QStringLiteral("backup/") + made.first())),
             qPrintable(m_prompt->shown.last().text));
    const QByteArray backedDef = readAll(def);
    const QByteArray backedCmd = readAll(cmd);
    const QByteArray backedSff = readAll(sff);
    // The files on disk move on after the backup.
    QVERIFY(writeAll(def, backedDef + "\n; later\n"));
    QVERIFY(writeAll(cmd, backedCmd + "\n; later\n"));
    QVERIFY(writeAll(sff, backedSff.left(backedSff.size() - 1)));

    m_prompt->answers.clear();
    ModalAnswerer chooser([](QWidget *modal) {
        if (auto *d = qobject_cast<BakDlg *>(modal)) {
            d->listView()->setCurrentIndex(d->listView()->model()->index(0, 0));
            d->accept();
            return true;
        }
        return false;
    });
    c->fileLoadBackup();
    QProject *restored = c->project();
    QVERIFY(restored->definitions->isModified() && restored->commands->isModified());
    // The restored DEF names the project's own files, which its parts go by.
    QCOMPARE(restored->fileLineMessages()->rowCount(), 0);
    m_prompt->answers << QUserPrompt::No; // no palettes
    c->fileSave();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    // The line ends and byte-order mark are the program's own; the lines are the backup's.
    const auto lines = [](QByteArray bytes) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        return bytes.replace("\r\n", "\n");
    };
    QCOMPARE(lines(readAll(def)), lines(backedDef));
    QCOMPARE(lines(readAll(cmd)), lines(backedCmd));
    QVERIFY(readAll(sff) != backedSff.left(backedSff.size() - 1));
    QVERIFY(readAll(sff).startsWith("ElecbyteSpr"));
    QVERIFY(!restored->definitions->isModified() && !restored->commands->isModified());
}

void TestProjects::testRun()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    if (!QFile::exists(QStringLiteral("/bin/true")))
        QSKIP("no /bin/true");
    QTemporaryDir engine;
    const QString exe = engine.filePath(QStringLiteral("mugen"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), exe));
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto window = makeWindow();
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));

    // Nothing configured: told so, nothing written.
    m_env->settings->clearEngines();
    c->fileRunMugen();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("chars"))));

    QVERIFY(m_env->settings->add(QStringLiteral("test"), exe, QStringLiteral("%0 %0"), QString()));
    c->fileRunMugen();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(c->engineRun()->isIdle());
    // The copy was made and is gone again, with the folders the run made.
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("chars/zd3_0"))));
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("chars"))));

    // F5 with a sprite that has no image: the archive says so in its own
    // box, and the run's message points there for the reason, not at a name
    // leading out of the engine's folder.
    QVERIFY(c->project()->sprites->add());
    QAction *run = c->actions()->action(QStringLiteral("file_run_mugen"));
    QCOMPARE(c->actions()->shortcut(run), QKeySequence(Qt::Key_F5));
    m_prompt->shown.clear();
    run->trigger();
    QCOMPARE(m_prompt->count(QStringLiteral("critical")), 1);
    QVERIFY2(m_prompt->shown.first().text.contains(QStringLiteral("is empty")), qPrintable(m_prompt->shown.first().text));
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    const QString said = m_prompt->shown.last().text;
    QVERIFY2(!said.contains(QStringLiteral("leads out"))
                 && said.contains(QDir::toNativeSeparators(QStringLiteral("/chars/zd3_0/kfm.sff"))
                                  + QStringLiteral(": the message before this one says why")),
             qPrintable(said));
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("chars"))));
}

// F5 through the window: an empty tab is refused; new work, never saved,
// runs with every part its DEF names; an engine that fails is told in the
// status bar and a notice that waits for nobody, and a normal end says
// nothing.
void TestProjects::testRunOfNewWork()
{
    QTemporaryDir engine;
    const QString exe = engine.filePath(QStringLiteral("mugen"));
    // The stand-in lists the files it was given, and fails while "fail" exists.
    QVERIFY(writeAll(exe, "#!/bin/sh\n"
                          "here=$(dirname \"$0\")\n"
                          "find . -type f ! -name mugen ! -name fail ! -name files.txt | LC_ALL=C sort > \"$here/files.txt\"\n"
                          "echo \"Loading $1\"\n"
                          "if [ -f \"$here/fail\" ]; then echo 'Error: tester.cns not found' >&2; exit 3; fi\n"));
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto window = makeWindow();
    window->show();
    QInterface *c = window->controller();
    QVERIFY(m_env->settings->add(QStringLiteral("test"), exe, QStringLiteral("%0 %0"), QString()));
    QAction *run = c->actions()->action(QStringLiteral("file_run_mugen"));

    // The empty tab the window starts with.
    run->trigger();
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 1);
    QVERIFY2(m_prompt->shown.last().text.contains(QStringLiteral("empty project")), qPrintable(m_prompt->shown.last().text));
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("files.txt"))));

    struct Template : QProjectTemplates
    {
        bool choose(QWidget *, QString &name) override
        {
            name = QStringLiteral("Test/Tester");
            return true;
        }
        bool fill(QWidget *, const QString &, QProject *project) override
        {
            project->definitions->insertText(QStringLiteral(
                "[Info]\nname = \"Tester\"\n\n[Files]\ncmd = tester.cmd\ncns = tester.cns\nst = tester.cns\n"));
            project->commands->insertText(QStringLiteral("[Command]\nname = \"a\"\ncommand = a\ntime = 1\n"));
            project->addState(QStringLiteral("tester.cns"))->insertText(QStringLiteral("[Statedef 0]\ntype = S\n"));
            return true;
        }
    } filler;
    QProjectTemplates *before = QProjectTemplates::instance();
    QProjectTemplates::setInstance(&filler);
    c->fileNew();
    QProjectTemplates::setInstance(before);
    QVERIFY(c->project()->isNew());

    m_prompt->shown.clear();
    run->trigger();
    QCOMPARE(m_prompt->shown.size(), 0);
    QCOMPARE(readAll(engine.filePath(QStringLiteral("files.txt"))),
             QByteArray("./chars/zd3_0/tester.cmd\n./chars/zd3_0/tester.cns\n./chars/zd3_0/zd3_0.def\n"));
    QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("engineEndNotice")));
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    QVERIFY(!QFileInfo::exists(engine.filePath(QStringLiteral("chars"))));

    // A failing engine: its code and last lines, in a notice nobody must answer.
    QVERIFY(writeAll(engine.filePath(QStringLiteral("fail")), ""));
    run->trigger();
    QCOMPARE(m_prompt->shown.size(), 0);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("M.U.G.E.N. ended with the error code 3."));
    auto *notice = window->findChild<QMessageBox *>(QStringLiteral("engineEndNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(!notice->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(notice->informativeText(),
             QStringLiteral("The last lines it printed:\nLoading zd3_0\nError: tester.cns not found"));
    // The window goes on meanwhile: another run, which ends normally and
    // takes the earlier run's word away.
    QVERIFY(QFile::remove(engine.filePath(QStringLiteral("fail"))));
    run->trigger();
    QCOMPARE(m_prompt->shown.size(), 0);
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    QTRY_VERIFY(!window->findChild<QMessageBox *>(QStringLiteral("engineEndNotice")));
    c->fileCloseAll();
}

void TestProjects::handedOverFiles_data()
{
    // before: handed over first; path: then this one, "@" standing for a
    // scratch folder; projects: open afterwards; part: the file type of the
    // part of the current project that took the file, FileDEF for a project
    // opened from it, -1 when nothing was to change; warned: a message said
    // the file could not be read.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("projects");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("warned");
    const QString kfmSff = corpusPath(QStringLiteral("kfm/kfm.sff"));
    QTest::newRow("sff into the empty start project") << QStringList() << kfmSff << 1 << int(FileSFF) << false;
    QTest::newRow("second sff makes a new tab")
        << QStringList{kfmSff} << corpusPath(QStringLiteral("stage0/stage0.sff")) << 2 << int(FileSFF) << false;
    QTest::newRow("upper-case suffix") << QStringList() << QStringLiteral("@/KFM.SFF") << 1 << int(FileSFF) << false;
    QTest::newRow("air joins a project without animations")
        << QStringList{kfmSff} << corpusPath(QStringLiteral("kfm/kfm.air")) << 1 << int(FileAIR) << false;
    QTest::newRow("cmd joins a project without commands")
        << QStringList{kfmSff, corpusPath(QStringLiteral("kfm/kfm.air"))} << corpusPath(QStringLiteral("kfm/kfm.cmd"))
        << 1 << int(FileCMD) << false;
    QTest::newRow("cns adds a state file")
        << QStringList{kfmSff} << corpusPath(QStringLiteral("kfm/kfm.cns")) << 1 << int(FileST) << false;
    QTest::newRow("second cns makes a new project") << QStringList{corpusPath(QStringLiteral("kfm/kfm.cns"))}
                                                   << corpusPath(QStringLiteral("kfm/common1.cns")) << 2
                                                   << int(FileST) << false;
    QTest::newRow("snd joins a project without sounds")
        << QStringList{kfmSff} << corpusPath(QStringLiteral("kfm/kfm.snd")) << 1 << int(FileSND) << false;
    // A stage keeps its animations in its DEF: an AIR loaded there would replace it.
    QTest::newRow("air never goes into a stage")
        << QStringList{corpusPath(QStringLiteral("stage0/stage0.def"))} << corpusPath(QStringLiteral("kfm/kfm.air"))
        << 2 << int(FileAIR) << false;
    QTest::newRow("font opens as a project")
        << QStringList() << corpusPath(QStringLiteral("fonts/f-4x6.fnt")) << 1 << int(FileDEF) << false;
    QTest::newRow("unknown suffix ignored")
        << QStringList{kfmSff} << corpusPath(QStringLiteral("catwalk/CONFIG.txt")) << 1 << -1 << false;
    QTest::newRow("st ignored") << QStringList() << corpusPath(QStringLiteral("catwalk/States.st")) << 1 << -1
                                << false;
    QTest::newRow("damaged sff") << QStringList() << QStringLiteral("@/broken.sff") << 1 << -1 << true;
    QTest::newRow("damaged sff meant for a new project")
        << QStringList{kfmSff} << QStringLiteral("@/broken.sff") << 1 << -1 << true;
    QTest::newRow("damaged snd") << QStringList{kfmSff} << QStringLiteral("@/broken.snd") << 1 << -1 << true;
    QTest::newRow("missing air") << QStringList{kfmSff} << QStringLiteral("@/gone.air") << 1 << -1 << true;
    QTest::newRow("missing cns") << QStringList{kfmSff} << QStringLiteral("@/gone.cns") << 1 << -1 << true;
}

void TestProjects::handedOverFiles()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(int, projects);
    QFETCH(int, part);
    QFETCH(bool, warned);
    QTemporaryDir scratch;
    QVERIFY(QFile::copy(corpusPath(QStringLiteral("kfm/kfm.sff")), scratch.filePath(QStringLiteral("KFM.SFF"))));
    QVERIFY(writeAll(scratch.filePath(QStringLiteral("broken.sff")), QByteArray("ElecbyteSpr\0not an archive", 27)));
    QVERIFY(writeAll(scratch.filePath(QStringLiteral("broken.snd")), "not a sound archive"));
    path.replace(QLatin1Char('@'), scratch.path());

    QEditorFactories factories = testEditorFactories();
    CountingEditor *editor = nullptr;
    factories.editors[0] = [&editor](QEditorHost *host) { return editor = new CountingEditor(host); };
    MainWindow window(factories, false);
    QInterface *c = window.controller();
    c->handOverReceived(before);
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    const QStringList state = projectsState(c);
    const int handed = editor->handed;
    m_prompt->shown.clear();

    c->handOverReceived({path});
    QCOMPARE(c->projectCount(), projects);
    QCOMPARE(c->tabBar()->count(), projects);
    // One message naming the file (the sprite reader's own for an archive
    // it refuses), none for a file that loaded or is not ours.
    QCOMPARE(m_prompt->count(QStringLiteral("warning")) + m_prompt->count(QStringLiteral("critical")), int(warned));
    if (warned) {
        QVERIFY2(m_prompt->shown.first().text.contains(QFileInfo(path).fileName()),
                 qPrintable(m_prompt->shown.first().text));
    }
    if (part < 0) {
        QCOMPARE(projectsState(c), state);
        return;
    }
    // The project that took the file is the last one and current, handed
    // to the editors again, and the status bar tells its messages.
    QProject *p = c->project();
    QCOMPARE(p, c->project(projects - 1));
    QCOMPARE(editor->project(), p);
    QVERIFY(editor->handed > handed);
    QCOMPARE(c->errorIndicator()->toolTip(), expectedIndicator(p));
    // Projects that were there stay as they were, but for the one that took the file.
    const QStringList after = projectsState(c);
    for (int i = 0; i + 1 < c->projectCount(); ++i)
        QCOMPARE(after.at(i), state.at(i));

    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (part) {
    case FileDEF:
        QCOMPARE(p->type(), Font);
        break;
    case FileSFF:
        QVERIFY(p->sprites->count() > 0);
        // The archive keeps the project's name for it: none in a new project.
        QVERIFY(p->sprites->fileName().isEmpty());
        QVERIFY(!p->sprites->isModified());
        break;
    case FileAIR:
        QCOMPARE(p->type(), Character);
        QVERIFY(p->animations->count() > 0);
        QCOMPARE(p->airText->fileName(), absolute);
        break;
    case FileCMD:
        QVERIFY(p->commands->count() > 0);
        QCOMPARE(p->commands->fileName(), absolute);
        QCOMPARE(p->animations->count() > 0, before.size() > 1); // the earlier parts stay
        break;
    case FileST:
        QCOMPARE(p->stateCount(), 1);
        QCOMPARE(p->state(0)->fileName(), absolute);
        QCOMPARE(p->state(0)->title(), QFileInfo(path).fileName());
        break;
    case FileSND:
        QVERIFY(p->sounds->count() > 0);
        QCOMPARE(p->sounds->fileName(), absolute);
        break;
    default:
        QFAIL("no such part");
    }
}

void TestProjects::handedOverPartSavesInPlace()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    CorpusCopy kfm(QStringLiteral("kfm"));
    const QString air = kfm.filePath(QStringLiteral("kfm.air"));
    auto window = makeWindow();
    QInterface *c = window->controller();
    c->handOverReceived({air});
    QProject *p = c->project();
    QCOMPARE(c->projectCount(), 1);
    p->airText->document->setPlainText(p->airText->text() + QStringLiteral("\n; saved in place\n"));
    m_prompt->shown.clear();
    c->fileSave();
    // Written back to the file it came from, without asking where.
    QCOMPARE(m_prompt->count(QStringLiteral("save")), 0);
    QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
    QVERIFY(readAll(air).contains("; saved in place"));
    QVERIFY(!p->animations->isModified());
}

void TestProjects::missingCharacterPalette_data()
{
    // handOver: the SFF alone is handed over instead of opening the DEF;
    // answer: the file chosen in the open dialog ("" cancels, "green" a
    // palette file, "junk" a file that is no palette).
    QTest::addColumn<bool>("handOver");
    QTest::addColumn<QString>("answer");
    QTest::newRow("open, cancelled") << false << QString();
    QTest::newRow("open, palette chosen") << false << QStringLiteral("green");
    QTest::newRow("open, no palette in the file") << false << QStringLiteral("junk");
    QTest::newRow("hand-over, palette chosen") << true << QStringLiteral("green");
}

void TestProjects::missingCharacterPalette()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    QFETCH(bool, handOver);
    QFETCH(QString, answer);
    // A character whose archive carries no colours for its portrait, and
    // whose first palette file is gone.
    CorpusCopy copy(QStringLiteral("catwalk"));
    const QString sff = copy.filePath(QStringLiteral("Sprite.sff"));
    const QByteArray original = readAll(sff);
    const QByteArray stripped = withoutPortraitColours(original);
    QCOMPARE(stripped.size(), original.size() - 769);
    QVERIFY(writeAll(sff, stripped));
    QVERIFY(QFile::remove(copy.filePath(QStringLiteral("Palettes/Default.act"))));
    const QString green = copy.filePath(QStringLiteral("Palettes/GreenFill.act"));
    const QString junk = copy.filePath(QStringLiteral("junk.act"));
    QVERIFY(writeAll(junk, "junk"));

    QRGBPal expected;
    if (answer == QLatin1String("green")) {
        QRGBPalette reader(&expected);
        QVERIFY(reader.load(green));
        m_prompt->fileNames << green;
    } else if (answer == QLatin1String("junk")) {
        m_prompt->fileNames << junk;
    }

    auto window = makeWindow();
    QInterface *c = window->controller();
    if (handOver)
        c->handOverReceived({sff});
    else
        QVERIFY(c->openProject(copy.filePath(QStringLiteral("Catwalk.def"))));

    // Asked once, through the shell: the warning, then the palette file.
    QVERIFY(m_prompt->shown.size() >= 2);
    QCOMPARE(m_prompt->shown.at(0).kind, QStringLiteral("warning"));
    QCOMPARE(m_prompt->shown.at(0).title, QStringLiteral("Palette warning!"));
    QVERIFY(m_prompt->shown.at(0).text.startsWith(QLatin1String("Zandrel not found the character palette.")));
    QCOMPARE(m_prompt->shown.at(1).kind, QStringLiteral("open"));
    QCOMPARE(m_prompt->shown.at(1).title, QStringLiteral("Open palette"));
    // A file that holds no palette is told; the colours stay as they were.
    QCOMPARE(m_prompt->shown.size(), answer == QLatin1String("junk") ? 3 : 2);
    if (answer == QLatin1String("junk")) {
        QCOMPARE(m_prompt->shown.at(2).title, QStringLiteral("Palette warning!"));
        QVERIFY(m_prompt->shown.at(2).text.contains(junk));
    }

    // The portrait is drawn with the character palette made from the answer.
    QProject *p = c->project();
    QCOMPARE(c->projectCount(), 1);
    const int k = p->sprites->findPalette(0, 1, 1);
    QVERIFY(k >= 0);
    QSpritePalette *palette = p->sprites->paletteAt(uint(k));
    QList<QRgb> colours;
    for (const QRGBA &entry : expected)
        colours << entry.toQRgb();
    QCOMPARE(rgbOf(palette->colors()), rgbOf(colours));
    bool portrait = false;
    for (uint i = 0; i < p->sprites->count(); ++i) {
        const QSprite *sprite = p->sprites->at(i);
        if (sprite->itemGroup() == 9000 && sprite->itemIndex() == 0) {
            QCOMPARE(sprite->palette(), palette);
            portrait = true;
        }
    }
    QVERIFY(portrait);
}

QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
