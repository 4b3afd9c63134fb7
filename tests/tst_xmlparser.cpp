/*
 * Checks how QXmlParser steps through elements, words its errors and opens files, and how the file
 * helpers delete trees and create folders. Qt Test runs the private slots one by one, and a slot
 * ending in _data supplies the rows for the slot it is named after. The slots share no state: they
 * build their own parser from text or a device, and those that need files work in a QTemporaryDir.
 * Messages raised by showError() are read back through a local ScriptedPrompt.
 */
#include "core/fileutils.h"
#include "core/qxmlparser.h"
#include "scriptedprompt.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestXmlParser : public QObject
{
    Q_OBJECT
private slots:
    void readNextElement_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("error");

        QTest::newRow("root found after prolog and comment")
            << "<?xml version=\"1.0\"?>\n<!-- c -->\n<configuration/>" << true << "configuration" << false;
        // The search ends at the first start element whatever its name, so the reader rests on
        // settings and doesn't go on to <a>.
        QTest::newRow("other root stays current") << "<settings><a/></settings>" << false << "settings" << false;
        QTest::newRow("names are case-sensitive") << "<Configuration/>" << false << "Configuration" << false;
        // With no start element to stop on, the search ends in a reader error and leaves the name
        // empty.
        QTest::newRow("empty document") << "" << false << "" << true;
        QTest::newRow("garbage before any element") << "just text" << false << "" << true;
    }

    // Compares the return value, the reader and the parser's token after one call. A false result
    // alone doesn't tell a different element from a broken document, so the error flag is checked
    // too.
    void readNextElement()
    {
        QFETCH(QString, document);
        QFETCH(bool, found);
        QFETCH(QString, current);
        QFETCH(bool, error);

        QXmlParser parser(document);
        QCOMPARE(parser.readNextElement("configuration"), found);
        QCOMPARE(parser.reader.name().toString(), current);
        QCOMPARE(parser.reader.hasError(), error);
        // A row with a current name must have stopped on a start element, and a row without one
        // must not have.
        QCOMPARE(parser.token == QXmlStreamReader::StartElement, !current.isEmpty());
    }

    // Moves on from the matched root with readNext(), which keeps parser.token in step with the
    // reader. The second item sits inside group, so finding both shows that the walk goes through
    // all depths in document order.
    void walksChildrenWithReadNext()
    {
        QXmlParser parser(QStringLiteral("<list><item n=\"1\"/><group><item n=\"2\"/></group>text</list>"));
        QVERIFY(parser.readNextElement("list"));
        QStringList seen;
        while (!parser.reader.atEnd()) {
            parser.readNext();
            if (parser.token == QXmlStreamReader::StartElement && parser.reader.name() == QLatin1String("item"))
                seen << parser.reader.attributes().value("n").toString();
        }
        QCOMPARE(seen, QStringList({"1", "2"}));
        // atEnd() also turns true after an error, so the final token and the error flag together
        // prove that the document was read to its end.
        QCOMPARE(parser.token, QXmlStreamReader::EndDocument);
        QVERIFY(!parser.reader.hasError());
    }

    void errorFromTextHasNoFilePart()
    {
        ScriptedPrompt prompt;
        QXmlParser parser(QStringLiteral("<configuration>\n  <config></configuration>"));
        QVERIFY(parser.readNextElement("configuration"));
        // The mismatched closing tag raises an error, which makes atEnd() true and ends the loop.
        while (!parser.reader.atEnd())
            parser.readNext();
        parser.showError();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(prompt.shown[0].title, QStringLiteral("XML Error"));
        QCOMPARE(prompt.shown[0].text,
                 QStringLiteral("Opening and ending tag mismatch. at line, 2, column 26"));
    }

    void errorFromFileNamesTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("broken.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<a>\n<b>\n");
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));

        ScriptedPrompt prompt;
        QXmlParser parser(&file);
        QVERIFY(parser.readNextElement("a"));
        QVERIFY(!parser.readNextElement("c")); // stops on <b>
        QCOMPARE(parser.reader.name(), QLatin1String("b"));
        QVERIFY(!parser.readNextElement("c")); // runs into the end of the file
        QVERIFY(parser.reader.hasError());
        parser.showError();
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        QCOMPARE(prompt.shown[0].text,
                 QStringLiteral("Premature end of document. at line, 3, column 0 on '%1'").arg(path));
    }

    // Finding another element than the one asked for is not an error: the reader stops on x with
    // nothing to report, so showError() stays silent.
    void noErrorShowsNothing()
    {
        ScriptedPrompt prompt;
        QBuffer buffer;
        buffer.setData("<x/>");
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QXmlParser parser(&buffer);
        QVERIFY(!parser.readNextElement("configuration"));
        parser.showError();
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(parser.errorText().isEmpty());
    }

    // A missing file is no damage; a folder or an unreadable file is, and
    // says why; a readable file comes back open.
    void openFileTellsMissingFromBroken()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("good.xml"));
        {
            // The inner scope closes the file on leaving, so its bytes are written out before it
            // is copied below.
            QFile out(good);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<a/>");
        }
        const QString locked = dir.filePath(QStringLiteral("locked.xml"));
        QVERIFY(QFile::copy(good, locked));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        // A superuser can read the file despite its permissions, so the expected outcome for this
        // case is measured, not assumed.
        const bool rootReadsAll = QFile(locked).open(QIODevice::ReadOnly);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));

        struct Case
        {
            QString path;
            bool opens;
            bool damaged;
        };
        const Case cases[] = {
            {dir.filePath(QStringLiteral("missing.xml")), false, false},
            {dir.filePath(QStringLiteral("folder.xml")), false, true},
            {locked, rootReadsAll, !rootReadsAll},
            {good, true, false},
        };
        for (const Case &c : cases) {
            QFile file(c.path);
            // Starting from a non-empty text shows that openFile() clears it when the file is
            // missing or opens well.
            QString damage = QStringLiteral("stale");
            QCOMPARE(QXmlParser::openFile(file, &damage), c.opens);
            QCOMPARE(file.isOpen(), c.opens);
            QCOMPARE(!damage.isEmpty(), c.damaged);
            // The damage text is optional: a null pointer must give the same result.
            QFile again(c.path);
            QCOMPARE(QXmlParser::openFile(again, nullptr), c.opens);
        }
    }

    void removeFilesRecursively()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(root + "/a/b/c"));
        QVERIFY(QDir().mkpath(root + "/.hidden"));
        for (const char *name : {"/top.txt", "/a/one.def", "/a/b/c/deep.sff", "/.hidden/.dot"}) {
            QFile f(root + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A link inside the folder is removed; what it points to is not.
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QFile kept(outside + "/keep.txt");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        QVERIFY(QFile::link(outside, root + "/a/linked"));
        QVERIFY(QFile::link(dir.filePath("nowhere"), root + "/dangling"));

        // The leading :: is needed because this slot has the same name as the free function and
        // hides it.
        QVERIFY(::removeFilesRecursively(root));
        // A folder can only be removed once it is empty, so this also covers the hidden entries
        // and the dangling link.
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(QFileInfo::exists(outside + "/keep.txt"));

        // A path that doesn't exist counts as removed.
        QVERIFY(::removeFilesRecursively(dir.filePath(QStringLiteral("never-there"))));
    }

    void removeFilesRecursivelyStopsAtFirstFailure()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("tree"));
        QVERIFY(QDir().mkpath(root + "/locked"));
        QFile f(root + "/locked/file");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Without write permission the folder can still be listed, but its entries can't be
        // deleted.
        QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(root + "/locked/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("folder permissions do not bind this user (superuser)");
        }
        QVERIFY(!::removeFilesRecursively(root));
        QVERIFY(QFileInfo::exists(root + "/locked/file"));
        // Write permission is given back so that the QTemporaryDir can delete the tree when it
        // goes out of scope.
        QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The last part of the path is taken as a file name: the folders x/y/z are made, the file
    // itself is not.
    void makeFilePathCreatesMissingFolders()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x/y/z/file.act"));
        makeFilePath(file);
        QVERIFY(QFileInfo(dir.filePath("x/y/z")).isDir());
        QVERIFY(!QFileInfo::exists(file));
        makeFilePath(file); // an existing folder is left alone
        QVERIFY(QFileInfo(dir.filePath("x/y/z")).isDir());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXmlParser)
#include "tst_xmlparser.moc"
