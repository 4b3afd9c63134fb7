/*
 * Tests the organizing interface through a small list model that implements it. Removing, moving
 * and sorting edit one shared list between the matching model signals, and a depth counter decides
 * whether the change is announced at once or when the outermost macro closes. The tests check the
 * ordering and hashing of the items, then run the operations through a base pointer and by slot
 * name, comparing the displayed rows after them.
 */
#include "core/qorganizableobject.h"
#include "core/qsubitem.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <type_traits>

static_assert(std::is_abstract_v<QOrganizableObject>, "every operation is the model's own");

namespace {

// An organizable list of numbered items, as the organizer sees the sprites
// or sounds: a compound edit is announced once, when it closes.
class NumberedItems : public QOrganizableObject
{
    Q_OBJECT
public:
    using QOrganizableObject::QOrganizableObject;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Rows have no children, so a valid parent must report zero for the model to stay a flat
        // list.
        return parent.isValid() ? 0 : int(items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size() || role != Qt::DisplayRole)
            return QVariant();
        const QSubItem &item = items.at(index.row());
        return QStringLiteral("%1, %2").arg(item.group).arg(item.index);
    }

    void beginMacro() override { ++depth; }
    void endMacro() override
    {
        // The depth test comes first, so an unmatched call neither goes below zero nor emits.
        // Closing the outermost level emits even if nothing was edited inside it.
        if (depth > 0 && --depth == 0)
            emit changed();
    }
    void remove(uint position) override
    {
        if (position >= uint(items.size()))
            return;
        beginRemoveRows(QModelIndex(), int(position), int(position));
        items.removeAt(int(position));
        endRemoveRows();
        notify();
    }
    void move(uint from, uint to) override
    {
        const uint count = uint(items.size());
        if (from >= count || to >= count || from == to)
            return;
        // The destination is the row to insert before, counted while the moved row is still in
        // place. Moving 0 to 3 therefore passes 4, while moving 1 to 0 passes 0. Equal positions
        // were turned away above, since Qt refuses a move onto itself.
        beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
        items.move(int(from), int(to));
        endMoveRows();
        notify();
    }
    void autoOrganize() override
    {
        // Opening a macro leaves the announcement to endMacro(): one signal when called alone,
        // none yet when an outer macro is still open.
        beginMacro();
        beginResetModel();
        std::stable_sort(items.begin(), items.end());
        endResetModel();
        endMacro();
    }

    QList<QSubItem> items;
    int depth = 0;

signals:
    void changed();

private:
    void notify()
    {
        if (depth == 0)
            emit changed();
    }
};

QStringList texts(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows;
}

}

class TestOrganizable : public QObject
{
    Q_OBJECT
private slots:
    void subItemOrderAndIdentity()
    {
        QVERIFY(QSubItem(0, 5) < QSubItem(1, 0));
        QVERIFY(QSubItem(1, 0) < QSubItem(1, 1));
        QVERIFY(!(QSubItem(1, 1) < QSubItem(1, 1)));
        QVERIFY(QSubItem(9000, 1) == QSubItem(9000, 1));
        QVERIFY(QSubItem(1, 9000) != QSubItem(9000, 1));
        QCOMPARE(QSubItem().group, 0u);
        QCOMPARE(QSubItem().index, 0u);
        // The full unsigned range: group 0xFFFFFFFF sorts last.
        QVERIFY(QSubItem(0x7fffffffu, 0) < QSubItem(0xffffffffu, 0));

        QHash<QSubItem, int> byNumber;
        byNumber.insert(QSubItem(1, 2), 12);
        byNumber.insert(QSubItem(2, 1), 21);
        QCOMPARE(byNumber.value(QSubItem(1, 2)), 12);
        QCOMPARE(byNumber.value(QSubItem(2, 1)), 21);
        QCOMPARE(QVariant::fromValue(QSubItem(3, 4)).value<QSubItem>(), QSubItem(3, 4));
    }

    void operationsThroughTheBase()
    {
        NumberedItems items;
        // Filled before the tester is attached, because direct assignment sends no model signals.
        items.items = {{5, 0}, {0, 1}, {0, 0}, {9000, 2}};
        QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&items, &NumberedItems::changed);
        QOrganizableObject *organizer = &items;

        organizer->move(0, 3);
        QCOMPARE(texts(items), QStringList({"0, 1", "0, 0", "9000, 2", "5, 0"}));
        organizer->remove(2);
        QCOMPARE(texts(items), QStringList({"0, 1", "0, 0", "5, 0"}));
        QCOMPARE(changed.count(), 2);

        // A compound edit is announced once.
        organizer->beginMacro();
        // Removing row 0 leaves "0, 0", "5, 0"; the move then swaps them. Depth is 1 throughout,
        // so neither step emits.
        organizer->remove(0);
        organizer->move(1, 0);
        organizer->endMacro();
        QCOMPARE(texts(items), QStringList({"5, 0", "0, 0"}));
        QCOMPARE(changed.count(), 3);

        organizer->autoOrganize();
        QCOMPARE(texts(items), QStringList({"0, 0", "5, 0"}));
        QCOMPARE(changed.count(), 4);
    }

    void operationsAreSlots()
    {
        // The organizer reaches the models through their slots.
        NumberedItems items;
        items.items = {{2, 0}, {1, 0}, {3, 0}};
        // The overrides are not declared as slots here, so the name is found in the base class's
        // meta-object and the call reaches them by virtual dispatch.
        QVERIFY(QMetaObject::invokeMethod(&items, "move", Q_ARG(uint, 2), Q_ARG(uint, 0)));
        QCOMPARE(texts(items), QStringList({"3, 0", "2, 0", "1, 0"}));
        // Takes out "2, 0", leaving 3 before 1 for the sort to reverse.
        QVERIFY(QMetaObject::invokeMethod(&items, "remove", Q_ARG(uint, 1)));
        QVERIFY(QMetaObject::invokeMethod(&items, "autoOrganize"));
        QCOMPARE(texts(items), QStringList({"1, 0", "3, 0"}));
        QVERIFY(QMetaObject::invokeMethod(&items, "beginMacro"));
        QVERIFY(QMetaObject::invokeMethod(&items, "endMacro"));

        const QMetaObject &base = QOrganizableObject::staticMetaObject;
        for (const char *slot : {"beginMacro()", "endMacro()", "remove(uint)", "move(uint,uint)", "autoOrganize()"})
            QVERIFY2(base.indexOfSlot(slot) >= 0, slot);
    }
};

// No widgets or windows are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestOrganizable)
#include "tst_organizable.moc"
