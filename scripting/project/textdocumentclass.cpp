#include "project/projectclasses.h"

#include "project/modelrefs.h"

#include "enginetext/qsyntaxtexteditor.h"
#include "text/qparamgroup.h"

#include <QTextDocument>

#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace documentMembers {

bool atLineStart(const DocumentRef &self, lua_State *L) { return self.get(L)->atLineStart(); }
bool atLineEnd(const DocumentRef &self, lua_State *L) { return self.get(L)->atLineEnd(); }
bool atStart(const DocumentRef &self, lua_State *L) { return self.get(L)->atStart(); }
bool atEnd(const DocumentRef &self, lua_State *L) { return self.get(L)->atEnd(); }
int lineNumber(const DocumentRef &self, lua_State *L) { return self.get(L)->lineNumber(); }
int columnNumber(const DocumentRef &self, lua_State *L) { return self.get(L)->columnNumber(); }
int position(const DocumentRef &self, lua_State *L) { return self.get(L)->position(); }

void setPosition(const DocumentRef &self, int position, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    // The cursor ignores a position outside the text: a script that aims
    // past the end lands at the end, not where it happened to be.
    const int last = text->document->characterCount() - 1;
    text->setPosition(qBound(0, position, last));
}

QString selectedText(const DocumentRef &self, lua_State *L)
{
    return self.get(L)->selectedText();
}

bool validOperation(int operation)
{
    return operation >= QTextCursor::NoMove && operation <= QTextCursor::PreviousRow;
}

void movePosition(const DocumentRef &self, int operation, int mode, int n, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    if (!validOperation(operation))
        raiseError(L, "unknown cursor operation");
    if (mode != QTextCursor::MoveAnchor && mode != QTextCursor::KeepAnchor)
        raiseError(L, "unknown cursor mode");
    text->movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveMode(mode), n);
}

void select(const DocumentRef &self, int selection, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    if (selection < QTextCursor::WordUnderCursor || selection > QTextCursor::Document)
        raiseError(L, "unknown selection");
    text->select(QTextCursor::SelectionType(selection));
}

void clearSelection(const DocumentRef &self, lua_State *L) { self.get(L)->clearSelection(); }
void removeSelectedText(const DocumentRef &self, lua_State *L) { self.get(L)->removeSelectedText(); }

void insertText(const DocumentRef &self, const QString &text, lua_State *L)
{
    self.get(L)->insertText(text);
}

bool sectionExists(const DocumentRef &self, const QString &name, lua_State *L)
{
    return self.get(L)->sectionExists(name);
}

QString findValue(const DocumentRef &self, const QString &section, const QString &key, lua_State *L)
{
    return self.get(L)->findValue(section, key);
}

luabind::object singletonGroup(const DocumentRef &self, int kind, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    auto *group = qobject_cast<QParamGroup *>(text->singletonGroup(QTextElementSubType(kind)));
    return group ? luabind::object(L, ParamGroupRef(group)) : nilObject(L);
}

bool isModified(const DocumentRef &self, lua_State *L) { return self.get(L)->isModified(); }

bool fromFile(const DocumentRef &self, const QString &path, int codePage, bool adopt, lua_State *L)
{
    return self.get(L)->load(path, uint(codePage), !adopt);
}

bool toFile(const DocumentRef &self, const QString &path, bool utf8, bool copy, lua_State *L)
{
    return self.get(L)->save(path, utf8, copy);
}

} // namespace documentMembers
} // namespace

luabind::scope textDocumentClass()
{
    using namespace luabind;
    using C = QTextCursor;
    return class_<DocumentRef>("TextDocument")
        .property("atLineStart", &documentMembers::atLineStart)
        .property("atLineEnd", &documentMembers::atLineEnd)
        .property("atStart", &documentMembers::atStart)
        .property("atEnd", &documentMembers::atEnd)
        .property("lineNumber", &documentMembers::lineNumber)
        .property("columnNumber", &documentMembers::columnNumber)
        .property("position", &documentMembers::position, &documentMembers::setPosition)
        .property("selectedText", &documentMembers::selectedText)
        .def("movePosition", &documentMembers::movePosition)
        .def("select", &documentMembers::select)
        .def("clearSelection", &documentMembers::clearSelection)
        .def("removeSelectedText", &documentMembers::removeSelectedText)
        .def("insertText", &documentMembers::insertText)
        .def("sectionExists", &documentMembers::sectionExists)
        .def("findValue", &documentMembers::findValue)
        .def("singletonGroup", &documentMembers::singletonGroup)
        .def("isModified", &documentMembers::isModified)
        .def("fromFile", &documentMembers::fromFile)
        .def("toFile", &documentMembers::toFile)
        // A line is a text block: the Lua names say line where Qt says block.
        .enum_("operations")[value("NoMove", C::NoMove), value("Start", C::Start),
                             value("StartOfLine", C::StartOfLine), value("StartOfWord", C::StartOfWord),
                             value("PreviousLine", C::PreviousBlock),
                             value("PreviousCharacter", C::PreviousCharacter),
                             value("PreviousWord", C::PreviousWord), value("End", C::End),
                             value("EndOfWord", C::EndOfWord), value("EndOfLine", C::EndOfBlock),
                             value("NextLine", C::NextBlock), value("NextCharacter", C::NextCharacter),
                             value("NextWord", C::NextWord)]
        .enum_("modes")[value("MoveAnchor", C::MoveAnchor), value("KeepAnchor", C::KeepAnchor)]
        .enum_("selections")[value("WordUnderCursor", C::WordUnderCursor),
                             value("LineUnderCursor", C::BlockUnderCursor), value("Document", C::Document)]
        .enum_("groups")[value("StageBG", 10), value("TitleBG", 11), value("SelectBG", 12),
                         value("VersusBG", 13), value("VictoryBG", 14), value("OptionBG", 15),
                         value("Info", 16), value("Files", 17), value("Arcade", 18), value("BGDef", 19),
                         value("StageInfo", 20), value("PlayerInfo", 21), value("Camera", 22),
                         value("TitleBGDef", 23), value("SelectBGDef", 24), value("VersusBGDef", 25),
                         value("VictoryBGDef", 26), value("OptionBGDef", 27), value("SceneDef", 28),
                         value("Def", 29)];
}
