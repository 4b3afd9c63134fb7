/*
 * Gives Lua scripts the classes Wizard and WizardPage over QWizard and QWizardPage. The two bind
 * functions at the end register constructors, methods and properties, and fill two property maps
 * that the table forms of construction and call use later. Adding, removing and moving between
 * pages runs inside a QLuaCallGuard, and a page is admitted before the wizard takes it. A start id
 * that has no page yet is parked in a child object of the wizard; reading startId looks there
 * first, and the wizard's pageAdded signal resolves it.
 */
#include "qtwidgets/qtwidgetbinding.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QWizard>
#include <QWizardPage>

namespace {

// Named arrays, because a string literal cannot itself be a template argument, and
// luaSignalProperty takes the signature as one.
const char completeChangedSignature[] = "completeChanged()";
const char currentIdChangedSignature[] = "currentIdChanged(int)";
const char pageAddedSignature[] = "pageAdded(int)";
const char pageRemovedSignature[] = "pageRemoved(int)";

// Built on the first call and shared from then on: bindWizardPage fills it, applyWizardPageMaps
// reads it. A table applied before the binding ran would find it empty.
QLuaPropertyMap &wizardPageMap()
{
    static QLuaPropertyMap map;
    return map;
}

QLuaPropertyMap &wizardMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Scripts written for Qt 4 name the start page before adding it (often in
// the wizard's table); Qt 6 refuses an id no page has yet. The id waits here,
// a child of the wizard, until a page of that id is added.
class QLuaPendingStart : public QObject
{
public:
    QLuaPendingStart(QWizard *wizard, int id)
        : QObject(wizard)
        , m_wizard(wizard)
        , m_id(id)
    {
        // With this object as the receiver, Qt drops the connection when it is deleted, so no call
        // can reach a dead object.
        connect(wizard, &QWizard::pageAdded, this, &QLuaPendingStart::pageAdded);
    }

    int id() const { return m_id; }
    bool waiting() const { return m_waiting; }
    void cancel()
    {
        // The flag goes down first because deleteLater only deletes once control is back in the
        // event loop. Until then the object is still a child of the wizard and still connected,
        // and the flag is what makes of() and pageAdded() pass over it.
        m_waiting = false;
        deleteLater();
    }

    // The wizard's pending start id, null when none waits.
    static QLuaPendingStart *of(const QWizard &wizard)
    {
        // The cast is dynamic_cast since the class carries no Q_OBJECT macro, which qobject_cast
        // would need.
        for (QObject *child : wizard.children())
            if (auto *pending = dynamic_cast<QLuaPendingStart *>(child); pending && pending->waiting())
                return pending;
        return nullptr;
    }

private:
    void pageAdded(int id)
    {
        if (!m_waiting || id != m_id)
            return;
        // Cancelled before the id is handed on, so of() finds nothing pending by the time the
        // wizard holds the real start id. The members can still be read afterwards, as the
        // deletion is deferred.
        cancel();
        m_wizard->setStartId(id);
    }

    QWizard *m_wizard;
    int m_id;
    bool m_waiting = true;
};

luabind::object intListToLua(lua_State *L, const QList<int> &ids)
{
    luabind::object table = luabind::newtable(L);
    // Lua sequences start at 1: the ids 4 and 7 become table[1] = 4 and table[2] = 7. An empty
    // list gives an empty table, not nil.
    int index = 1;
    for (int id : ids)
        table[index++] = id;
    return table;
}

// WizardPage
void applyWizardPageMaps(QWizardPage *page, const luabind::object &table)
{
    // One table may mix properties of the widget base and of the page; each map comes with the
    // same object, cast to the class that map is for.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(page)}, {&wizardPageMap(), page}}, table);
}
void initWizardPage(const luabind::argument &self)
{
    adoptQObject(self, new QWizardPage);
}
void initWizardPageWithParent(const luabind::argument &self, QWidget *parent)
{
    // Asked for before the page exists, and kept in a named local so that it lives through both
    // the construction and the adoption below.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QWizardPage(parent));
}
void initWizardPageTable(const luabind::argument &self, const luabind::object &table)
{
    auto *page = new QWizardPage;
    // Adopted before the table is applied, so the setters already work on an object that self
    // stands for.
    adoptQObject(self, page);
    applyWizardPageMaps(page, table);
}
luabind::object applyWizardPageTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *page = luabind::object_cast<QWizardPage *>(value))
        applyWizardPageMaps(page, table);
    // Handing back the same object lets a script go on using the result of the call, as in
    // page{title = "Start"}.
    return value;
}
int pageNextId(const QWizardPage &p) { return p.nextId(); }
QString pageTitle(const QWizardPage &p) { return p.title(); }
void setPageTitle(QWizardPage &p, const QString &v, lua_State *L)
{
    // Runs while the page still has its old title; setPageSubTitle keeps the same order.
    luaEnterText(L, &p, "setTitle", "WizardPage", "title", v);
    p.setTitle(v);
}
QString pageSubTitle(const QWizardPage &p) { return p.subTitle(); }
void setPageSubTitle(QWizardPage &p, const QString &v, lua_State *L)
{
    luaEnterText(L, &p, "setSubTitle", "WizardPage", "subTitle", v);
    p.setSubTitle(v);
}

// Wizard
void applyWizardMaps(QWizard *wizard, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(wizard)},
                       {&dialogPropertyMap(), static_cast<QDialog *>(wizard)},
                       {&wizardMap(), wizard}},
                      table);
}
void initWizard(const luabind::argument &self)
{
    adoptQObject(self, new QWizard);
}
void initWizardWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QWizard(parent));
}
void initWizardTable(const luabind::argument &self, const luabind::object &table)
{
    auto *wizard = new QWizard;
    adoptQObject(self, wizard);
    applyWizardMaps(wizard, table);
}
luabind::object applyWizardTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *wizard = luabind::object_cast<QWizard *>(value))
        applyWizardMaps(wizard, table);
    return value;
}

// The wizard keeps its pages in a frame of its own, two levels below it, and
// in a list of its own: a page is weighed before the wizard takes it.
void admitPage(const QWizard &w, QWizardPage *page)
{
    const QList<int> ids = w.pageIds();
    // When a page is already in, its parent is the frame that new pages join, so the new one is
    // weighed against that. With no such page the wizard stands in, with 3 for the depth: the
    // frame is two levels down and the page one more.
    const QWizardPage *other = ids.isEmpty() ? nullptr : w.page(ids.first());
    if (other && other->parent())
        luaAdmitHandOver(other->parent(), page);
    else
        luaAdmitHandOver(&w, page, 3);
}

// Page changes run the script's currentIdChanged and the pages' own code.
int addPage(QWizard &w, QWizardPage *page, lua_State *L)
{
    // A nil page leaves the wizard untouched and gives -1 in place of an id; setPage below just
    // returns.
    if (!page)
        return -1;
    admitPage(w, page);
    QLuaCallGuard guard(L);
    const int id = w.addPage(page);
    // finish() has to come after Qt has returned and before the result goes back, which is why the
    // id waits in a local.
    guard.finish();
    return id;
}
void setPage(QWizard &w, int id, QWizardPage *page, lua_State *L)
{
    if (!page)
        return;
    admitPage(w, page);
    QLuaCallGuard guard(L);
    w.setPage(id, page);
    guard.finish();
}
void removePage(QWizard &w, int id, lua_State *L)
{
    QLuaCallGuard guard(L);
    w.removePage(id);
    guard.finish();
}
// Taking the member pointer as a template argument makes a separate plain function of each move,
// so back, next and restart can be registered without three copies of the guard code.
template <void (QWizard::*Move)()>
void movePage(QWizard &w, lua_State *L)
{
    QLuaCallGuard guard(L);
    (w.*Move)();
    guard.finish();
}
QWizardPage *pageOf(const QWizard &w, int id) { return w.page(id); }
luabind::object pageIdsOf(const QWizard &w, lua_State *L) { return intListToLua(L, w.pageIds()); }
luabind::object visitedPagesOf(const QWizard &w, lua_State *L) { return intListToLua(L, w.visitedIds()); }
bool hasVisitedPageOf(const QWizard &w, int id) { return w.hasVisitedPage(id); }
QVariant fieldOf(const QWizard &w, const QString &name) { return w.field(name); }
void setFieldOf(QWizard &w, const QString &name, const QVariant &value) { w.setField(name, value); }

int startIdOf(const QWizard &w)
{
    // A script reads back what it wrote: after startId = 5 with no page 5, this gives 5, although
    // the wizard itself has not been told yet.
    if (QLuaPendingStart *pending = QLuaPendingStart::of(w))
        return pending->id();
    return w.startId();
}
void setStartIdOf(QWizard &w, int id)
{
    // An earlier pending id is dropped first, so at most one waits. Setting 5 and then 7 with
    // neither page present leaves 7 alone, and adding page 5 later changes nothing.
    if (QLuaPendingStart *pending = QLuaPendingStart::of(w))
        pending->cancel();
    // -1 is Qt's value for no chosen start page, so it goes straight through and never waits for a
    // page.
    if (id == -1 || w.page(id))
        w.setStartId(id);
    else
        new QLuaPendingStart(&w, id);
}
int currentIdOf(const QWizard &w) { return w.currentId(); }
int wizardNextId(const QWizard &w) { return w.nextId(); }
QWizardPage *currentPageOf(const QWizard &w) { return w.currentPage(); }

} // namespace

luabind::scope bindWizardPage()
{
    using luabind::class_;
    QLuaPropertyMap &map = wizardPageMap();
    class_<QWizardPage, QWidget> cls("WizardPage");
    cls.def("__init", &initWizardPage)
        .def("__init", &initWizardPageWithParent)
        .def("__init", &initWizardPageTable)
        .def("__call", &applyWizardPageTable)
        .def("nextId", &pageNextId);
    luaTableProperty(cls, map, "title", &pageTitle, &setPageTitle);
    luaTableProperty(cls, map, "subTitle", &pageSubTitle, &setPageSubTitle);
    luaSignalProperty<QWizardPage, completeChangedSignature>(cls, &map, "completeChanged");
    return cls;
}

luabind::scope bindWizard()
{
    using luabind::class_;
    QLuaPropertyMap &map = wizardMap();
    class_<QWizard, QDialog> cls("Wizard");
    cls.def("__init", &initWizard)
        .def("__init", &initWizardWithParent)
        .def("__init", &initWizardTable)
        .def("__call", &applyWizardTable)
        .def("addPage", &addPage)
        .def("setPage", &setPage)
        .def("removePage", &removePage)
        .def("page", &pageOf)
        .def("pageIds", &pageIdsOf)
        .def("visitedPages", &visitedPagesOf)
        .def("hasVisitedPage", &hasVisitedPageOf)
        .def("field", &fieldOf)
        .def("setField", &setFieldOf)
        .def("back", &movePage<&QWizard::back>)
        .def("next", &movePage<&QWizard::next>)
        .def("restart", &movePage<&QWizard::restart>);
    luaTableProperty(cls, map, "startId", &startIdOf, &setStartIdOf);
    // These have a getter alone and are not entered in the map, so scripts cannot assign them.
    // nextId is a property here but a method on WizardPage.
    cls.property("currentId", &currentIdOf)
        .property("nextId", &wizardNextId)
        .property("currentPage", &currentPageOf);
    luaSignalProperty<QWizard, currentIdChangedSignature>(cls, &map, "currentIdChanged");
    luaSignalProperty<QWizard, pageAddedSignature>(cls, &map, "pageAdded");
    luaSignalProperty<QWizard, pageRemovedSignature>(cls, &map, "pageRemoved");
    return cls;
}
