// State-controller templates: which files are listed, how they are decoded,
// rescans after changes, and the templates generated from the vocabulary.

#include "sctrls/qsctrlmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList names(const QSCtrlManager &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(m.index(i).data().toString());
    return out;
}

} // namespace

class TestSCtrls : public QObject
{
    Q_OBJECT
private slots:
    void listing();
    void textAndRescan();
    void generatedTemplates();
    void userTemplatesOverShipped();
};

void TestSCtrls::listing()
{
    QTemporaryDir dir;
    for (const char *name : {"b.sctrl", "A.sctrl", "C.SCTRL", "d.sctrl~", "e.sctrl.bak", "f.g.sctrl", "h.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    QDir().mkdir(dir.filePath(QStringLiteral("sub.sctrl")));
    QSCtrlManager manager(dir.path());
    QCOMPARE(names(manager), (QStringList{"A", "b", "f.g"}));
    QCOMPARE(manager.data(manager.index(0), Qt::ToolTipRole), QVariant());
    QSCtrlManager missing(dir.filePath(QStringLiteral("nowhere")));
    QCOMPARE(missing.rowCount(), 0);
    QCOMPARE(missing.text(QModelIndex(), 0), QString());
}

void TestSCtrls::textAndRescan()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Jump.sctrl")), QByteArray("[State , Jump]\ntype = VelSet\n; \xc3\xa9t\xc3\xa9\n"));
    writeFile(dir.filePath(QStringLiteral("Land.sctrl")), "[State , Land]\n");
    QSCtrlManager manager(dir.path());
    // Valid UTF-8 is read as UTF-8 whatever code page is asked for.
    QCOMPARE(manager.text(manager.index(0), 0), QString::fromUtf8("[State , Jump]\ntype = VelSet\n; \xc3\xa9t\xc3\xa9\n"));
    QCOMPARE(manager.rowOf(QStringLiteral("Land")), 1);
    QVERIFY(QFile::remove(manager.filePath(manager.index(0))));
    QCOMPARE(manager.text(manager.index(0), 0), QString());   // gone: empty until the rescan
    manager.rescan();
    QCOMPARE(names(manager), QStringList{"Land"});
    QCOMPARE(manager.rowOf(QStringLiteral("Jump")), -1);
    QCOMPARE(manager.text(manager.index(5), 0), QString());
}

void TestSCtrls::userTemplatesOverShipped()
{
    // An edited shipped template becomes the user's own of the same name;
    // the shipped folder is never written (it may be a system folder).
    QTemporaryDir shipped;
    QTemporaryDir home;
    writeFile(shipped.filePath(QStringLiteral("Jump.sctrl")), "[State , Jump]\n");
    writeFile(shipped.filePath(QStringLiteral("Land.sctrl")), "[State , Land]\n");
    const QString user = home.filePath(QStringLiteral("sctrls"));
    QSCtrlManager manager(shipped.path(), user);
    QCOMPARE(names(manager), (QStringList{"Jump", "Land"}));
    QVERIFY(!QFileInfo::exists(user)); // made only when something is written

    QVERIFY(manager.save(QStringLiteral("Jump"), QStringLiteral("[State , Jump]\n; mine\n")));
    QVERIFY(manager.save(QStringLiteral("Walk"), QStringLiteral("[State , Walk]\n")));
    QCOMPARE(names(manager), (QStringList{"Jump", "Land", "Walk"}));
    QCOMPARE(manager.filePath(manager.index(0)), user + QStringLiteral("/Jump.sctrl"));
    QCOMPARE(manager.text(manager.index(0), 0), QStringLiteral("[State , Jump]\n; mine\n"));
    QCOMPARE(manager.filePath(manager.index(1)), shipped.filePath(QStringLiteral("Land.sctrl")));
    QCOMPARE(manager.writableFolder(), user);
    QCOMPARE(QDir(shipped.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"Jump.sctrl", "Land.sctrl"}));
    QFile jump(shipped.filePath(QStringLiteral("Jump.sctrl")));
    QVERIFY(jump.open(QIODevice::ReadOnly));
    QCOMPARE(jump.readAll(), QByteArray("[State , Jump]\n"));

    // A name that would leave the folder, and a write that cannot happen,
    // are refused with a reason.
    QString error;
    QVERIFY(!manager.save(QStringLiteral("../Out"), QStringLiteral("x"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Out.sctrl"))));
    QVERIFY(QDir().mkpath(user + QStringLiteral("/Fall.sctrl")));
    error.clear();
    QVERIFY(!manager.save(QStringLiteral("Fall"), QStringLiteral("x"), &error));
    QVERIFY(!error.isEmpty());
}

void TestSCtrls::generatedTemplates()
{
    QSCtrlManager manager(QCoreApplication::applicationDirPath() + QStringLiteral("/sctrls"));
    const QStringList list = names(manager);
    // Engine 1.0 and 1.1 controllers only.
    for (const char *name : {"HitDef", "ChangeState", "Projectile", "Helper", "VarSet", "AngleDraw"})
        QVERIFY2(list.contains(QLatin1String(name)), name);
    const QString hitDef = manager.text(manager.index(list.indexOf(QStringLiteral("HitDef"))), 0);
    QVERIFY(hitDef.startsWith(QLatin1String("[State , HitDef]\ntype = HitDef\ntrigger1 = 1\n")));
    QVERIFY(hitDef.contains(QLatin1String("\nattr = S, NA\n")));
    const QString change = manager.text(manager.index(list.indexOf(QStringLiteral("ChangeState"))), 0);
    QVERIFY(change.contains(QLatin1String("\nvalue = 0\n")));
    // Decimal values are written with a dot.
    const QString angle = manager.text(manager.index(list.indexOf(QStringLiteral("AngleSet"))), 0);
    QVERIFY(angle.contains(QLatin1String("\nvalue = 0.0\n")));
}

QTEST_MAIN(TestSCtrls)
#include "tst_sctrls.moc"
