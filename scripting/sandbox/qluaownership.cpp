#include "sandbox/qluaownership.h"
#include "values/qluavalues.h"

#include <QHash>
#include <QLayout>
#include <QPointer>

namespace {

enum class Owner { Script, Qt };

struct Entry
{
    // Null once the object went: an address Qt reuses for a new object does
    // not inherit the entry.
    QPointer<QObject> object;
    Owner owner;
};

// Gone objects are dropped each time the table has doubled since the last
// sweep, so it stays within twice the objects that live.
class Registry
{
public:
    void mark(QObject *object, Owner owner)
    {
        if (m_entries.size() >= m_sweepAt)
            sweep();
        m_entries.insert(object, {object, owner});
    }
    const Entry *find(const QObject *object) const
    {
        const auto it = m_entries.constFind(object);
        if (it == m_entries.constEnd() || it->object.data() != object)
            return nullptr;
        return &*it;
    }

private:
    void sweep()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->object)
                ++it;
            else
                it = m_entries.erase(it);
        }
        m_sweepAt = qMax<qsizetype>(1024, m_entries.size() * 2);
    }
    QHash<const QObject *, Entry> m_entries;
    qsizetype m_sweepAt = 1024;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Further than any chain the bounds of nesting let a script build; a longer
// one is only walked this far.
constexpr int mostAncestorsWalked = 4096;

QString classNameOf(const QObject *object)
{
    return luaScriptClassName(object);
}

} // namespace

void luaMarkScriptMade(QObject *object)
{
    if (object)
        registry().mark(object, Owner::Script);
}

void luaMarkKeptByQt(QObject *object)
{
    if (object)
        registry().mark(object, Owner::Qt);
}

bool luaScriptOwns(const QObject *object)
{
    const Entry *entry = object ? registry().find(object) : nullptr;
    return entry && entry->owner == Owner::Script;
}

bool luaScriptMade(const QObject *object)
{
    return object && registry().find(object);
}

QString luaOwnershipRefusal(const QObject *object, const char *verb)
{
    if (!object || luaScriptOwns(object))
        return QString();
    return QStringLiteral("this %1 belongs to Qt or the program (a script may use what it did not make, never "
                          "%2 it)")
        .arg(classNameOf(object), QLatin1String(verb));
}

QString luaParentRefusal(const QObject *object, const QObject *parent)
{
    if (!object || !parent)
        return QString();
    if (object->isWidgetType() && !parent->isWidgetType() && !qobject_cast<const QLayout *>(parent)) {
        const QString name = classNameOf(parent);
        const bool vowel = !name.isEmpty() && QStringLiteral("AEIOU").contains(name.at(0));
        return QStringLiteral("a widget's parent is a widget or nil, not %1 %2")
            .arg(vowel ? QStringLiteral("an") : QStringLiteral("a"), name);
    }
    int walked = 0;
    for (const QObject *o = parent; o && walked < mostAncestorsWalked; o = o->parent(), ++walked) {
        if (o == object)
            return QStringLiteral("an object cannot be its own parent, nor the child of what it holds");
    }
    return QString();
}
