// Colour sets: reading, writing, listing, the built-in fallback and the
// contrast of the sets the program ships.

#include "scriptedprompt.h"
#include "testpaths.h"

#include "appearance/qcolorsetmanager.h"
#include "editor/qtexteditor.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>


bool operator==(const QColorsetEntry &a, const QColorsetEntry &b)
{
    return a.color == b.color && a.bold == b.bold && a.italic == b.italic;
}


class TestColorsets : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    ScriptedPrompt m_prompt;

    QString folder() const { return m_dir.path(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QUserPrompt::setInstance(&m_prompt);
    }

    void cleanupTestCase() { QUserPrompt::setInstance(nullptr); }

    void readingRules()
    {
        QVERIFY(writeAll(folder() + "/Rules.xml",
                         "<?xml version=\"1.0\"?>\n<colors>\n"
                         " <color name=\"comment\" value=\"0,128,255\" bold=\"true\" italic=\"True\"/>\n"
                         " <color name=\"number\" value=\"255, 0, 0\"/>\n"
                         " <color name=\"string\" value=\"1,2,3\" bold=\"1\"/>\n"
                         " <group><color name=\"string\" value=\"4,5,6\"/></group>\n"
                         " <color name=\"extra_key\" value=\"7,8,9\"/>\n"
                         "</colors>\n"));
        QColorsetManager manager(folder());
        QVERIFY(manager.load(QStringLiteral("Rules")));
        QCOMPARE(manager.current(), QStringLiteral("Rules"));
        const auto &colors = manager.colors();
        QCOMPARE(colors.value("comment").color, QColor(0, 128, 255));
        QVERIFY(colors.value("comment").bold);
        QVERIFY(!colors.value("comment").italic); // "True" is not "true"
        // A later element of the same name wins; a digit is not "true".
        QCOMPARE(colors.value("string").color, QColor(4, 5, 6));
        QVERIFY(!colors.value("string").bold);
        QCOMPARE(colors.value("extra_key").color, QColor(7, 8, 9));
        // "255, 0, 0" (with blanks) is skipped: the role takes its built-in colour.
        QCOMPARE(colors.value("number").color, QColorsetManager::builtinColors().value("number").color);
        // Every role is there, so no role paints black by accident.
        for (int row = 0; row < QColorsetManager::RoleCount; ++row)
            QVERIFY(colors.contains(QColorsetManager::colorKey(row)));

        // The same name again is not read unless forced.
        QVERIFY(writeAll(folder() + "/Rules.xml", "<colors><color name=\"comment\" value=\"1,1,1\"/></colors>"));
        QVERIFY(manager.load(QStringLiteral("Rules")));
        QCOMPARE(manager.colors().value("comment").color, QColor(0, 128, 255));
        QVERIFY(manager.load(QStringLiteral("Rules"), true));
        QCOMPARE(manager.colors().value("comment").color, QColor(1, 1, 1));
        QFile::remove(folder() + "/Rules.xml");
    }

    void missingOrDamagedSetsFallBack()
    {
        QColorsetManager manager(folder());
        QVERIFY(!manager.load(QStringLiteral("Nowhere")));
        QVERIFY(manager.current().isEmpty());
        QCOMPARE(manager.colors(), QColorsetManager::builtinColors());

        QVERIFY(writeAll(folder() + "/Other.xml", "<palette><color name=\"line\" value=\"0,0,0\"/></palette>"));
        QVERIFY(!manager.load(QStringLiteral("Other")));
        QCOMPARE(manager.colors(), QColorsetManager::builtinColors());

        // A name is never a path out of the folder.
        QVERIFY(!manager.load(QStringLiteral("../Other")));

        // Broken XML: the error is shown, the colours read before it stay.
        m_prompt.shown.clear();
        QVERIFY(writeAll(folder() + "/Broken.xml", "<colors><color name=\"line\" value=\"1,2,3\"/><color"));
        QVERIFY(manager.load(QStringLiteral("Broken")));
        QCOMPARE(manager.colors().value("line").color, QColor(1, 2, 3));
        QCOMPARE(manager.colors().value("paren").color, QColorsetManager::builtinColors().value("paren").color);
        QCOMPARE(m_prompt.shown.size(), 1);
        QFile::remove(folder() + "/Other.xml");
        QFile::remove(folder() + "/Broken.xml");
    }

    void roundTrip()
    {
        QColorsetManager manager(folder());
        manager.load(QStringLiteral("none"));
        manager.colors()["comment"] = QColorsetEntry{QColor(10, 20, 30), true, true};
        manager.colors()["line"] = QColorsetEntry{QColor(250, 250, 200), true, false};
        manager.colors()["my_own"] = QColorsetEntry{QColor(1, 2, 3), false, false};
        const QString path = folder() + "/Trip.xml";
        QVERIFY(manager.save(path, true));
        QCOMPARE(manager.current(), QStringLiteral("Trip"));
        QVERIFY(manager.count() >= 2);
        QCOMPARE(manager.name(0), manager.customName());

        const QByteArray written = readAll(path);
        // Line and range roles carry no bold or italic.
        QVERIFY(written.contains("<color name=\"line\" value=\"250,250,200\"/>"));
        QVERIFY(written.contains("<color name=\"comment\" value=\"10,20,30\" bold=\"true\" italic=\"true\"/>"));

        QColorsetManager again(folder());
        QVERIFY(again.load(QStringLiteral("Trip")));
        QCOMPARE(again.colors().value("comment").color, QColor(10, 20, 30));
        QVERIFY(again.colors().value("comment").bold);
        QVERIFY(!again.colors().value("line").bold);
        QCOMPARE(again.colors().value("my_own").color, QColor(1, 2, 3));
        QCOMPARE(again.colors().size(), manager.colors().size());

        // An unwritable place fails and changes nothing.
        QVERIFY(!manager.save(folder() + "/no/such/folder/x.xml", true));
        QVERIFY(!manager.errorString().isEmpty());
        QCOMPARE(manager.current(), QStringLiteral("Trip"));
        QFile::remove(path);
    }

    void listing()
    {
        QTemporaryDir sets;
        QVERIFY(writeAll(sets.filePath("Custom.xml"), "<colors/>"));
        QVERIFY(writeAll(sets.filePath("Zeta.xml"), "<colors/>"));
        QVERIFY(writeAll(sets.filePath("Alpha.xml"), "<colors/>"));
        QVERIFY(writeAll(sets.filePath("notes.txt"), "words"));
        QVERIFY(QDir(sets.path()).mkdir("sub"));
        QColorsetManager manager(sets.path());
        // Only the files load() can read: notes.txt is no colour set.
        QCOMPARE(manager.count(), 3);
        QCOMPARE(manager.name(0), QStringLiteral("Custom"));
        QCOMPARE(manager.name(1), QStringLiteral("Alpha"));
        // By name as the folder lists it: capitals first.
        QCOMPARE(manager.name(2), QStringLiteral("Zeta"));
        QVERIFY(manager.name(9).isEmpty());
        QCOMPARE(QColorsetManager::colorKey(12), QStringLiteral("line"));
        QCOMPARE(QColorsetManager::colorKey(19), QStringLiteral("editor_base"));
        QCOMPARE(QColorsetManager::colorKey(20), QStringLiteral("editor_text"));
        QVERIFY(QColorsetManager::colorKey(21).isEmpty());
    }

    void userSetsOverShipped()
    {
        // The user's sets replace shipped ones of the same name and take the
        // sets the user saves; the shipped folder is never written.
        QTemporaryDir shipped;
        QTemporaryDir home;
        const QString user = home.filePath(QStringLiteral("colorsets"));
        QVERIFY(writeAll(shipped.filePath("Dark.xml"), "<colors><color name=\"comment\" value=\"1,2,3\"/></colors>"));
        QVERIFY(writeAll(shipped.filePath("Light.xml"), "<colors/>"));
        QVERIFY(writeAll(user + "/Dark.xml", "<colors><color name=\"comment\" value=\"9,9,9\"/></colors>"));
        QVERIFY(writeAll(user + "/Mine.xml", "<colors/>"));
        QColorsetManager manager(shipped.path(), user);
        QCOMPARE(manager.count(), 4);
        QCOMPARE(manager.name(1), QStringLiteral("Dark"));
        QCOMPARE(manager.name(3), QStringLiteral("Mine"));
        QVERIFY(manager.load(QStringLiteral("Dark")));
        QCOMPARE(manager.colors().value("comment").color, QColor(9, 9, 9));
        QVERIFY(manager.load(QStringLiteral("Light")));
        QCOMPARE(manager.writableFolder(), user);
        QVERIFY(manager.save(manager.writableFolder() + "/Saved.xml", true));
        QCOMPARE(manager.current(), QStringLiteral("Saved"));
        QCOMPARE(manager.name(4), QStringLiteral("Saved"));
        QCOMPARE(QDir(shipped.path()).entryList(QDir::Files), (QStringList{"Dark.xml", "Light.xml"}));
    }

    void itemModel()
    {
        QColorsetManager manager(folder());
        QCOMPARE(manager.rowCount(), 21);
        // Nothing before any colours exist.
        QVERIFY(!manager.data(manager.index(0)).isValid());
        manager.load(QStringLiteral("none"));
        manager.colors()["block_range"] = QColorsetEntry{QColor(20, 20, 20), false, false};
        manager.colors()["line"] = QColorsetEntry{QColor(240, 240, 240), false, false};
        QCOMPARE(manager.data(manager.index(0)).toString(), QStringLiteral("Comments"));
        QCOMPARE(manager.data(manager.index(0), Qt::ForegroundRole).value<QColor>(),
                 manager.colors().value("comment").color);
        // Text colours stand on the set's own editor background, as in the editor.
        const QColor base(24, 26, 31);
        manager.colors()["editor_base"] = QColorsetEntry{base, false, false};
        QCOMPARE(manager.data(manager.index(0), Qt::BackgroundRole).value<QColor>(), base);
        QCOMPARE(manager.data(manager.index(20), Qt::BackgroundRole).value<QColor>(), base);
        QCOMPARE(manager.data(manager.index(20), Qt::ForegroundRole).value<QColor>(),
                 manager.colors().value("editor_text").color);
        QCOMPARE(manager.data(manager.index(19), Qt::BackgroundRole).value<QColor>(), base);
        QCOMPARE(manager.data(manager.index(19), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(manager.data(manager.index(19)).toString(), QStringLiteral("Editor background"));
        QCOMPARE(manager.data(manager.index(11), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(manager.data(manager.index(12), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QCOMPARE(manager.data(manager.index(12), Qt::BackgroundRole).value<QColor>(), QColor(240, 240, 240));
    }

    // The shipped sets: complete, and every text role readable on the editor's
    // background and on the current line.
    void shippedSetsAreReadable_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = QDir(QStringLiteral(ZANDREL_DATA_DIR "/colorsets"))
                                      .entryList({QStringLiteral("*.xml")}, QDir::Files);
        QVERIFY(names.contains(QStringLiteral("Classic.xml")));
        QVERIFY(names.size() >= 2);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << QFileInfo(name).completeBaseName();
    }

    void shippedSetsOnThePaintedEditor_data();
    void shippedSetsOnThePaintedEditor();

    void shippedSetsAreReadable()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral(ZANDREL_DATA_DIR "/colorsets/") + name + QStringLiteral(".xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QMap<QString, QColorsetEntry> colors;
        QString error;
        QVERIFY(QColorsetManager::readColors(&file, colors, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (int row = 0; row < QColorsetManager::RoleCount; ++row)
            QVERIFY2(colors.contains(QColorsetManager::colorKey(row)), qPrintable(QColorsetManager::colorKey(row)));

        // The editor's own background: the set's "editor_base" when it has one.
        const QColor base = colors.value("editor_base", QColorsetEntry{QColor(Qt::white), false, false}).color;
        const QColor text = colors.value("editor_text", QColorsetEntry{QColor(Qt::black), false, false}).color;
        const QColor line = colors.value("line").color;
        QVERIFY2(contrastRatio(text, base) >= 7.0, "plain text on the background");
        QVERIFY2(contrastRatio(text, line) >= 7.0, "plain text on the current line");
        for (int row = 0; row <= 9; ++row) {
            const QString key = QColorsetManager::colorKey(row);
            const QColor color = colors.value(key).color;
            QVERIFY2(contrastRatio(color, base) >= 4.5, qPrintable(key + " on the background"));
            QVERIFY2(contrastRatio(color, line) >= 4.5, qPrintable(key + " on the current line"));
        }
        QVERIFY2(contrastRatio(colors.value("paren").color, colors.value("paren_range").color) >= 4.5, "paren on its range");
        QVERIFY2(contrastRatio(text, colors.value("paren_range").color) >= 7.0, "text on the bracket range");
        // Block ranges are shaded from block_range by up to 30 steps per channel.
        const QColor range = colors.value("block_range").color;
        for (int level = 0; level <= 2; ++level) {
            const int shift = level == 0 ? 30 : level == 1 ? 15 : 0;
            const int sign = range.value() <= 128 ? 1 : -1;
            const QColor shade(qBound(0, range.red() + sign * shift * 4 / 3, 255),
                               qBound(0, range.green() + sign * shift * 4 / 3, 255),
                               qBound(0, range.blue() + sign * shift * 4 / 3, 255));
            QVERIFY2(contrastRatio(text, shade) >= 7.0, "text on a block range");
        }
        // Collision boxes stand out from both ends of the canvas background.
        for (const char *box : {"clsn1", "clsn2", "clsn1def", "clsn2def"}) {
            for (const char *back : {"back_start", "back_end"})
                QVERIFY2(contrastRatio(colors.value(box).color, colors.value(back).color) >= 2.0,
                         qPrintable(QStringLiteral("%1 on %2").arg(box, back)));
        }
    }
};

namespace {

// The colour in area that stands out most from ground: the ink of text
// painted there (its antialiased edges lie between the two).
QColor strongestInk(const QImage &image, const QRect &area, const QColor &ground)
{
    QColor best = ground;
    double bestRatio = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double ratio = contrastRatio(c, ground);
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = c;
            }
        }
    }
    return best;
}

} // namespace

// Every shipped set on a code editor as it is painted: the ground is the
// set's, and plain text, line numbers and the current line read on it.
void TestColorsets::shippedSetsOnThePaintedEditor_data()
{
    shippedSetsAreReadable_data();
}

void TestColorsets::shippedSetsOnThePaintedEditor()
{
    QFETCH(QString, name);
    QColorsetManager manager(QStringLiteral(ZANDREL_DATA_DIR "/colorsets"));
    QVERIFY(manager.load(name, true));
    const QColor base = manager.colors().value("editor_base").color;

    QTextEditor editor;
    editor.lineNumbersVisible = true;
    editor.highlightCurrentLine = true;
    editor.resize(400, 200);
    editor.setPlainText(QStringLiteral("[Statedef 200]\ntype = S\nmovetype = A\n"));
    editor.applyColors(QColorsetManager::builtinColors());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // As in the program: the preset's style sheet is applied again (which
    // fixes every widget's palette as it stands), then the set's colours.
    qApp->setStyleSheet(QStringLiteral("QToolBar { spacing: 2px; }"));
    editor.applyColors(manager.colors());
    QTextCursor cursor = editor.textCursor();
    cursor.movePosition(QTextCursor::End);
    editor.setTextCursor(cursor); // the current line is the empty last one
    QCoreApplication::processEvents();
    const QImage shot = editor.grab().toImage();
    shot.save(screenshotFolder() + QStringLiteral("/colorset_") + name + QStringLiteral(".png"));

    const QWidget *viewport = editor.viewport();
    const QRect text(viewport->mapTo(&editor, QPoint(0, 0)), viewport->size());
    const QRect lineOne(text.left() + 4, text.top() + 2, 120, editor.fontMetrics().height());
    // The ground far right of the text is the set's background.
    QCOMPARE(shot.pixelColor(text.right() - 4, text.top() + 4).rgb(), base.rgb());
    const QColor ink = strongestInk(shot, lineOne, base);
    QVERIFY2(contrastRatio(ink, base) >= 7.0, qPrintable(QStringLiteral("text %1 on %2").arg(ink.name(), base.name())));

    const QWidget *margin = editor.extraArea();
    QVERIFY(margin->width() > 0);
    const QRect numbers(margin->mapTo(&editor, QPoint(0, 0)), QSize(margin->width(), editor.fontMetrics().height() * 2));
    const QColor marginGround = shot.pixelColor(numbers.left() + 1, numbers.bottom());
    const QColor number = strongestInk(shot, numbers, marginGround);
    QVERIFY2(contrastRatio(number, marginGround) >= 3.0,
             qPrintable(QStringLiteral("line number %1 on %2").arg(number.name(), marginGround.name())));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestColorsets)
#include "tst_colorsets.moc"
