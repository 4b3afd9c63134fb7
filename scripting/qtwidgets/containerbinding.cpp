#include "qtwidgets/qtwidgetbinding.h"
#include "qtobjects/qluanoloop.h"
#include "qtobjects/qluaobjects.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtwidgets/qluawidgettables.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QSizeGrip>
#include <QWindow>

#include <stdexcept>

namespace {

const char acceptedSignature[] = "accepted()";
const char finishedSignature[] = "finished(int)";
const char rejectedSignature[] = "rejected()";
const char clickedBoolSignature[] = "clicked(bool)";
const char toggledSignature[] = "toggled(bool)";

QLuaPropertyMap &groupBoxMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Frame
void initFrame(const luabind::argument &self)
{
    adoptQObject(self, new QFrame);
}
void initFrameWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QFrame(parent));
}
void initFrameTable(const luabind::argument &self, const luabind::object &table)
{
    auto *frame = new QFrame;
    adoptQObject(self, frame);
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(frame)}}, table);
}
luabind::object applyFrameTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *frame = luabind::object_cast<QFrame *>(value))
        applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(frame)}}, table);
    return value;
}

// Dialog
void applyDialogMaps(QDialog *dialog, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(dialog)}, {&dialogPropertyMap(), dialog}},
                      table);
}
void initDialog(const luabind::argument &self)
{
    adoptQObject(self, new QDialog);
}
void initDialogWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QDialog(parent));
}
void initDialogTable(const luabind::argument &self, const luabind::object &table)
{
    auto *dialog = new QDialog;
    adoptQObject(self, dialog);
    applyDialogMaps(dialog, table);
}
luabind::object applyDialogTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *dialog = luabind::object_cast<QDialog *>(value))
        applyDialogMaps(dialog, table);
    return value;
}

// The dialog's own loop runs the script's slots, Lua layouts and painting:
// an error they raise ends the call that ran the loop.
//
// A dialog not yet visible is shown here first, as exec would show it: a
// handler Qt calls while it shows the dialog (a filter opening a dialog at
// each event) may close it again, and exec would then wait in the loop of a
// dialog nobody sees. Such a dialog's exec returns its result at once, as
// does the exec of a dialog that handler opens while Qt shows it.
//
// A dialog waits in one loop at a time: an exec of a dialog whose exec has
// not returned fails.
//
// A dialog waits only as a window. Made a child (setParent keeps no window
// flag), it would be shown inside its parent, modal to nothing, and its loop
// would wait for a close no window of its own could give.
//
// No dialog waits where no event loop may run (QLuaNoLoop: a handler Qt
// calls from a destructor, a paint, a Lua layout or item): its loop would
// deliver what Qt posted to the objects half deleted, or paint and lay out
// what Qt is in the middle of painting and laying out.
int execDialog(QDialog &dialog, lua_State *L)
{
    QLuaNoLoop::refuse("exec");
    // One loop a dialog: an exec from a handler of its own show or close
    // would wait inside the loop it is ending, again at every close.
    if (QLuaLoop::waiting(&dialog))
        throw std::runtime_error(
            QCoreApplication::translate("QLuaDialog", "exec: the dialog is already waiting").toStdString());
    if (!dialog.isWindow())
        throw std::runtime_error(QCoreApplication::translate("QLuaDialog",
                                                             "exec: a dialog waits only as a window, and this one is a "
                                                             "widget inside its parent")
                                     .toStdString());
    QLuaCallGuard guard(L);
    const QLuaLoop loop(L, &dialog);
    int result = QDialog::Rejected;
    // Qt's exec deletes a dialog with WA_DeleteOnClose as its loop ends,
    // under the calls that may still use it (the filter of a widget inside
    // it that opened the loop): the one door deletes it instead, after them.
    const QPointer<QDialog> alive(&dialog);
    const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (dialog.isVisible()) {
        // Visible but its window not yet up: a handler Qt calls while it
        // shows the dialog. Its loop would wait on a window nobody sees.
        const QWindow *window = dialog.windowHandle();
        result = window && window->isVisible() ? dialog.exec() : dialog.result();
    } else {
        const bool showModal = dialog.testAttribute(Qt::WA_ShowModal);
        dialog.setAttribute(Qt::WA_ShowModal, true);
        dialog.setResult(0);
        dialog.show();
        if (alive) {
            if (dialog.isVisible()) {
                result = dialog.exec();
                if (alive)
                    dialog.setAttribute(Qt::WA_ShowModal, showModal);
            } else {
                result = dialog.result();
                dialog.setAttribute(Qt::WA_ShowModal, showModal);
            }
        }
    }
    if (alive && deleteOnClose)
        QLuaBoundCall::deleteAfterCall(&dialog, true);
    guard.finish();
    return result;
}
void openDialog(QDialog &dialog, lua_State *L)
{
    QLuaCallGuard guard(L);
    dialog.open();
    guard.finish();
}
void acceptDialog(QDialog &dialog, lua_State *L)
{
    QLuaCallGuard guard(L);
    dialog.accept();
    guard.finish();
}
void rejectDialog(QDialog &dialog, lua_State *L)
{
    QLuaCallGuard guard(L);
    dialog.reject();
    guard.finish();
}
void doneDialog(QDialog &dialog, int result, lua_State *L)
{
    QLuaCallGuard guard(L);
    dialog.done(result);
    guard.finish();
}
int resultOf(const QDialog &d) { return d.result(); }
void setResultOf(QDialog &d, int v) { d.setResult(v); }
bool modalOf(const QDialog &d) { return d.isModal(); }
void setModalOf(QDialog &d, bool v) { d.setModal(v); }
bool sizeGripOf(const QDialog &d) { return d.isSizeGripEnabled(); }
// Disabled, the grip Qt made as the dialog's child is deleted at once.
void setSizeGripOf(QDialog &d, bool v)
{
    if (!v && d.isSizeGripEnabled())
        luaAdmitQtDeletion("Dialog.sizeGripEnabled", &d,
                           d.findChild<QSizeGrip *>(QString(), Qt::FindDirectChildrenOnly), QLuaQtDeletes::AtOnce);
    const QLuaNoLoop deleting(v ? nullptr : luaNoLoopDeleting);
    d.setSizeGripEnabled(v);
}

// GroupBox
void applyGroupBoxMaps(QGroupBox *box, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(box)}, {&groupBoxMap(), box}}, table);
}
void initGroupBox(const luabind::argument &self)
{
    adoptQObject(self, new QGroupBox);
}
void initGroupBoxWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QGroupBox(parent));
}
void initGroupBoxTitle(const luabind::argument &self, const QString &title)
{
    luaCheckText(self.interpreter(), "GroupBox", "title", title, QLuaTextKind::Interface);
    adoptQObject(self, new QGroupBox(title));
}
void initGroupBoxTitleParent(const luabind::argument &self, const QString &title, QWidget *parent)
{
    luaCheckText(self.interpreter(), "GroupBox", "title", title, QLuaTextKind::Interface);
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QGroupBox(title, parent));
}
void initGroupBoxTable(const luabind::argument &self, const luabind::object &table)
{
    auto *box = new QGroupBox;
    adoptQObject(self, box);
    applyGroupBoxMaps(box, table);
}
luabind::object applyGroupBoxTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *box = luabind::object_cast<QGroupBox *>(value))
        applyGroupBoxMaps(box, table);
    return value;
}
QString groupTitle(const QGroupBox &b) { return b.title(); }
void setGroupTitle(QGroupBox &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setTitle", "GroupBox", "title", v);
    b.setTitle(v);
}
bool groupFlat(const QGroupBox &b) { return b.isFlat(); }
void setGroupFlat(QGroupBox &b, bool v) { b.setFlat(v); }
bool groupCheckable(const QGroupBox &b) { return b.isCheckable(); }
void setGroupCheckable(QGroupBox &b, bool v) { b.setCheckable(v); }
bool groupChecked(const QGroupBox &b) { return b.isChecked(); }
void setGroupChecked(QGroupBox &b, bool v) { b.setChecked(v); }

} // namespace

QLuaPropertyMap &dialogPropertyMap()
{
    static QLuaPropertyMap map;
    return map;
}

luabind::scope bindFrame()
{
    using luabind::class_;
    return class_<QFrame, QWidget>("Frame")
        .def("__init", &initFrame)
        .def("__init", &initFrameWithParent)
        .def("__init", &initFrameTable)
        .def("__call", &applyFrameTable);
}

luabind::scope bindDialog()
{
    using luabind::class_;
    QLuaPropertyMap &map = dialogPropertyMap();
    class_<QDialog, QWidget> cls("Dialog");
    cls.def("__init", &initDialog)
        .def("__init", &initDialogWithParent)
        .def("__init", &initDialogTable)
        .def("__call", &applyDialogTable)
        .def("exec", &execDialog)
        .def("open", &openDialog)
        .def("accept", &acceptDialog)
        .def("reject", &rejectDialog)
        .def("done", &doneDialog);
    luaTableProperty(cls, map, "result", &resultOf, &setResultOf);
    luaTableProperty(cls, map, "modal", &modalOf, &setModalOf);
    luaTableProperty(cls, map, "sizeGripEnabled", &sizeGripOf, &setSizeGripOf);
    luaSignalProperty<QDialog, acceptedSignature>(cls, &map, "accepted");
    luaSignalProperty<QDialog, finishedSignature>(cls, &map, "finished");
    luaSignalProperty<QDialog, rejectedSignature>(cls, &map, "rejected");
    return cls;
}

luabind::scope bindGroupBox()
{
    using luabind::class_;
    QLuaPropertyMap &map = groupBoxMap();
    class_<QGroupBox, QWidget> cls("GroupBox");
    cls.def("__init", &initGroupBox)
        .def("__init", &initGroupBoxWithParent)
        .def("__init", &initGroupBoxTitle)
        .def("__init", &initGroupBoxTitleParent)
        .def("__init", &initGroupBoxTable)
        .def("__call", &applyGroupBoxTable);
    luaTableProperty(cls, map, "title", &groupTitle, &setGroupTitle);
    luaTableProperty(cls, map, "flat", &groupFlat, &setGroupFlat);
    luaTableProperty(cls, map, "checkable", &groupCheckable, &setGroupCheckable);
    luaTableProperty(cls, map, "checked", &groupChecked, &setGroupChecked);
    luaSignalProperty<QGroupBox, clickedBoolSignature>(cls, &map, "clicked");
    luaSignalProperty<QGroupBox, toggledSignature>(cls, &map, "toggled");
    return cls;
}
