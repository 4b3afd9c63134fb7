// Interface languages: which folders are listed, switching at run time with
// a catalogue built here by the toolkit's release tool, and what an unknown
// language leaves in place.

#include "appearance/qlanguagemanager.h"
#include "releasetool.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// The name goes in unescaped, so it must not contain characters that are special in XML.
QByteArray info(const char *name)
{
    return QByteArray("<language><name value=\"") + name + "\"/><author value=\"A\"/><contact value=\"c\"/></language>";
}

// A catalogue translating one text of the "Options" context.
bool makeCatalogue(const QString &qm, const QString &translation)
{
    const QString ts = qm + QStringLiteral(".ts");
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" language=\"de\">"
                            "<context><name>Options</name><message><source>Options</source><translation>"
                            + translation.toUtf8() + "</translation></message></context></TS>";
    // The release step runs only once the source is written, and either failure gives false. The
    // source stays beside the catalogue, with .ts added to its full name.
    return writeAll(ts, text) && releaseCatalogue(ts, qm);
}

// Counts the language changes that reach a window. QApplication posts such an event to each
// top-level widget when a translator is installed or removed, so the widget needs no parent and
// need not be shown.
class LanguageChangeCounter : public QWidget
{
public:
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void listing();
    void switching();
    void shippedEnglish();
};

void TestLanguages::listing()
{
    // Stands ready before the manager reads the folders, so that the error about the broken file
    // is recorded for the count below.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    writeAll(dir.filePath("en-us/info.xml"), info("English"));
    writeAll(dir.filePath(".hidden/info.xml"), info("Hidden"));
    writeAll(dir.filePath("lang/info.xml"), "<lang><name value=\"Wrong root\"/></lang>");
    QDir(dir.path()).mkpath("empty");
    writeAll(dir.filePath("broken/info.xml"), "<language><name value=\"Half\"/><author");
    QLanguageManager languages(dir.path());
    // Of five folders two are listed. The hidden one, the one with another root element and the
    // empty one are left out. The broken one stays, since its name was read before the XML ended,
    // and it sorts before en-us.
    QCOMPARE(languages.count(), 2);
    QCOMPARE(languages.info(0).folder, QStringLiteral("broken"));
    QCOMPARE(languages.info(0).name, QStringLiteral("Half"));
    QCOMPARE(languages.info(1).name, QStringLiteral("English"));
    QCOMPARE(languages.info(1).author, QStringLiteral("A"));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1); // the broken file's XML error
    QCOMPARE(languages.indexOf(QStringLiteral("en-us")), 1);
    // Folder names are matched by exact case.
    QCOMPARE(languages.indexOf(QStringLiteral("EN-US")), -1);
    // An index past the end gives an empty string.
    QVERIFY(languages.folder(7).isEmpty());
    QLanguageManager none(dir.filePath("missing"));
    QCOMPARE(none.count(), 0);
}

void TestLanguages::switching()
{
    if (lreleasePath().isEmpty())
        QSKIP("lrelease is not installed (scripts/setup.sh installs qt6-l10n-tools)");
    QTemporaryDir dir;
    writeAll(dir.filePath("en-us/info.xml"), info("English"));
    writeAll(dir.filePath("de/info.xml"), info("Deutsch"));
    // The suffix is in upper case, and the catalogue must be found all the same.
    QVERIFY(makeCatalogue(dir.filePath("de/options.QM"), QStringLiteral("Optionen")));
    QLanguageManager languages(dir.path());
    QSignalSpy changed(&languages, &QLanguageManager::langChanged);
    LanguageChangeCounter window;
    languages.setLanguage(QStringLiteral("de"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(languages.current(), QStringLiteral("de"));
    QCOMPARE(QCoreApplication::translate("Options", "Options"), QStringLiteral("Optionen"));
    // The event is posted, not sent at once, so the window has counted nothing until the event
    // loop runs.
    QCoreApplication::processEvents();
    QVERIFY(window.changes > 0);
    // The same language again reloads and tells again.
    languages.setLanguage(QStringLiteral("de"));
    QCOMPARE(changed.count(), 2);
    // An unlisted language leaves the catalogues and says nothing.
    languages.setLanguage(QStringLiteral("fr"));
    QCOMPARE(changed.count(), 2);
    // After an unknown language the current name is empty although the German texts are still in
    // use, so an empty name does not mean untranslated.
    QVERIFY(languages.current().isEmpty());
    QCOMPARE(QCoreApplication::translate("Options", "Options"), QStringLiteral("Optionen"));
    // English is built in: its folder holds no catalogue.
    languages.setLanguage(QStringLiteral("en-us"));
    QCOMPARE(changed.count(), 3);
    // With the German catalogue gone, translate falls back to the source text.
    QCOMPARE(QCoreApplication::translate("Options", "Options"), QStringLiteral("Options"));
}

void TestLanguages::shippedEnglish()
{
    // The macro must expand to a string literal, as it is joined with the folder name at compile
    // time.
    QLanguageManager languages(QStringLiteral(ZANDREL_DATA_DIR "/languages"));
    QVERIFY(languages.indexOf(QStringLiteral("en-us")) >= 0);
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
