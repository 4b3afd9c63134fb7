// A tool script on a copy of kfm as a user runs it: it lists the project's
// folder (never "." or ".."), takes the names apart with a regular expression,
// writes names.txt from a byte table (a lone byte 233 stays one byte), dated,
// shows a progress dialog that moves and is cancelled, then a wizard that
// starts on the page named after its pages were added, with a text edit whose
// colour runs are counted. Nothing of the project changes and no widget of the
// script is left.

#include "corpuscopy.h"
#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "qproject.h"
#include "testpaths.h"
#include "toolscriptfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWizard>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char namesScript[] = R"lua(
local function addText(bytes, text)
  for i = 1, #text do bytes[#bytes + 1] = text:byte(i) end
end

function main()
  local dir = Directory(project().definitions.baseDirectory)
  local names = dir:entryList(4096 + 7)
  local rx = RegExp("^(\\w+)\\.(\\w+)$")

  local bytes = {}
  addText(bytes, "names " .. DateTime.currentDateTime():toString("yyyy-MM-dd")
    .. " since " .. DateTime.fromTime_t(0):toUTC():toString("yyyy-MM-dd hh:mm:ss") .. "\n")
  local matched = 0
  for _, name in ipairs(names) do
    if name == "." or name == ".." then error("listed " .. name) end
    if rx:indexIn(name) == 0 then
      addText(bytes, rx:cap(1) .. " " .. rx:cap(2) .. "\n")
      matched = matched + 1
    end
  end
  bytes[#bytes + 1] = 233
  bytes[#bytes + 1] = 10
  local out = File(dir:filePath("names.txt"))
  assert(out:open(2 + 8), out.errorString)
  assert(out:write(bytes) == #bytes)
  out:close()

  local steps = #names * 50
  local progress = ProgressDialog{ labelText = "Checking " .. #names .. " names", windowTitle = "Names",
    minDuration = 0, max = steps, modal = true, autoClose = false }
  local cancelCalls = 0
  progress.canceled = function() cancelCalls = cancelCalls + 1 end
  progress.value = 0
  local stoppedAt = steps
  for i = 1, steps do
    progress.value = i
    if progress.wasCanceled then stoppedAt = i; break end
  end
  progress:hide()

  local edit = TextEdit{ readOnly = true, html = "<span style='color:#c00000'>" .. matched .. " names</span>"
    .. " written to names.txt, <span style='color:#0000c0'>" .. stoppedAt .. " of " .. steps .. "</span> checked" }
  local runs = 0
  edit:lookColor(function(e, text, colour) runs = runs + 1 end)

  local w = Wizard{ windowTitle = "Names of " .. project().definitions.name, modal = true }
  local intro = WizardPage{ title = "Start", subTitle = "Never shown: the wizard starts on the next page" }
  local found = WizardPage{ title = "Names", subTitle = "What the tool found" }
  found.layout = VBoxLayout{ edit }
  local done = WizardPage{ title = "Done", subTitle = "names.txt lies beside the project" }
  done.layout = VBoxLayout{ Label{ text = "Finish closes the wizard." } }
  w:addPage(intro)
  local foundId = w:addPage(found)
  w:addPage(done)
  w.startId = foundId
  local seen = {}
  w.currentIdChanged = function(id) seen[#seen + 1] = id end
  local result = w:exec()

  local report = {}
  addText(report, "matched " .. matched .. "\nstopped " .. stoppedAt .. " of " .. steps .. "\ncancel calls "
    .. cancelCalls .. "\nruns " .. runs .. "\nwizard " .. result .. " " .. table.concat(seen, ",") .. "\n")
  local file = File(dir:filePath("report.txt"))
  assert(file:open(2))
  file:write(report)
  file:close()
end
)lua";

// Acts on the first visible top-level widget of type T once it is shown,
// polling from the event processing the script's calls run.
template <class T>
std::unique_ptr<QTimer> whenShown(const std::function<bool(T *)> &act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QTimer *raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, act]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<T *>(widget);
            if (!window || !window->isVisible())
                continue;
            if (act(window))
                raw->stop();
            return;
        }
    });
    timer->start();
    return timer;
}

// The widgets alive, without the desktop widget Qt makes once per process
// (the first wizard that places itself on the screen brings it).
int widgetCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->windowType() != Qt::Desktop)
            ++count;
    return count;
}

QString screenshotPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QLatin1String(name);
}

} // namespace

class TestScriptFiles : public QObject, private ToolScriptFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real display (runs again under Xvfb)");
        startToolScripts();
    }

    void cleanupTestCase() { endToolScripts(); }

    void namesToolScript()
    {
        REQUIRE_CORPUS();
        CorpusCopy copy(QStringLiteral("kfm"));
        const QStringList projectFiles = filesBelow(copy.path());
        const QStringList listing =
            QDir(copy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        QProject project;
        QVERIFY(project.fromFile(copy.filePath(QStringLiteral("kfm.def")), 0, false, false));
        m_projects.current = &project;
        ToolScriptFolders folders;
        QVERIFY(folders.addTool(QStringLiteral("Names"), namesScript));
        QScriptManager index(nullptr, folders.base.path(), folders.user.path());
        const int widgetsBefore = widgetCount();
        const QString dayBefore = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

        // The progress dialog moves, then the user cancels it.
        int progressAtCancel = -1;
        auto cancel = whenShown<QProgressDialog>([&](QProgressDialog *dialog) {
            if (dialog->value() < 40 || !QTest::qWaitForWindowExposed(dialog, 1000))
                return false;
            progressAtCancel = dialog->value();
            dialog->grab().save(screenshotPath("scriptfiles_progress.png"));
            auto *button = dialog->findChild<QAbstractButton *>();
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return true;
        });
        // The wizard opens on the page named last; Next, then Finish.
        QString firstTitle;
        auto walk = whenShown<QWizard>([&](QWizard *wizard) {
            if (!QTest::qWaitForWindowExposed(wizard, 1000))
                return false;
            firstTitle = wizard->currentPage() ? wizard->currentPage()->title() : QString();
            wizard->grab().save(screenshotPath("scriptfiles_wizard.png"));
            QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
            QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
            return true;
        });

        QString message;
        QVERIFY2(QScriptRunner::runTool(QStringLiteral("tool/Names"), &message), qPrintable(message));
        m_projects.current = nullptr;

        // names.txt: the folder's entries as the script listed them, bytes as given.
        QFile names(copy.filePath(QStringLiteral("names.txt")));
        QVERIFY(names.open(QIODevice::ReadOnly));
        const QByteArray written = names.readAll();
        const int firstLineEnd = written.indexOf('\n');
        const QByteArray header = written.left(firstLineEnd);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(header == "names " + dayBefore.toLatin1() + " since 1970-01-01 00:00:00"
                     || header == "names " + today.toLatin1() + " since 1970-01-01 00:00:00",
                 header.constData());
        QByteArray expected;
        for (const QString &entry : listing)
            expected += entry.toLatin1().replace('.', ' ') + '\n';
        expected += "\xe9\n";
        QCOMPARE(written.mid(firstLineEnd + 1), expected);

        // What the script saw of the dialogs.
        QCOMPARE(firstTitle, QStringLiteral("Names"));
        QFile reportFile(copy.filePath(QStringLiteral("report.txt")));
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        const QStringList report = QString::fromUtf8(reportFile.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(report.value(0), QStringLiteral("matched %1").arg(projectFiles.size()));
        const int steps = projectFiles.size() * 50;
        const int stoppedAt = report.value(1).section(QLatin1Char(' '), 1, 1).toInt();
        QVERIFY2(progressAtCancel >= 40 && stoppedAt >= progressAtCancel && stoppedAt < steps,
                 qPrintable(report.value(1)));
        QCOMPARE(report.value(2), QStringLiteral("cancel calls 1"));
        QCOMPARE(report.value(3), QStringLiteral("runs 4"));
        QCOMPARE(report.value(4), QStringLiteral("wizard 1 1,2"));

        // The project's own files are as they were; nothing of the script is left.
        QStringList now = filesBelow(copy.path());
        now.removeAll(QStringLiteral("names.txt"));
        now.removeAll(QStringLiteral("report.txt"));
        QCOMPARE(now, projectFiles);
        for (const QString &file : projectFiles) {
            QFile original(corpusPath(QStringLiteral("kfm/") + file));
            QFile kept(copy.filePath(file));
            QVERIFY(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
            QVERIFY2(original.readAll() == kept.readAll(), qPrintable(file));
        }
        QCOMPARE(widgetCount(), widgetsBefore);
    }
};

QTEST_MAIN(TestScriptFiles)
#include "tst_scriptfiles_xvfb.moc"
