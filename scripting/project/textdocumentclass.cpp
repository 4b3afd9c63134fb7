#include "project/projectclasses.h"

#include "project/graphicrefs.h"
#include "project/modelrefs.h"

#include "enginetext/qsyntaxtexteditor.h"
#include "text/qparamgroup.h"

#include <QTextBlock>
#include <QTextDocument>

#include <luabind/luabind.hpp>

#include "engine/qscriptstate.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"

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

void movePosition(const DocumentRef &self, double operationNumber, double modeNumber, int n, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    const auto operation =
        luaEnum(operationNumber, QTextCursor::NoMove, QTextCursor::PreviousRow, "cursor operation");
    const auto mode = luaEnum(modeNumber, QTextCursor::MoveAnchor, QTextCursor::KeepAnchor, "cursor mode");
    if (operation == QTextCursor::NoMove || n <= 0)
        return;
    // Every move but the ones that land on a fixed place (which stay once
    // there) takes the cursor at least one character further, so more moves
    // than the text has characters change nothing. The moves go in steps,
    // looking at the run's clock between them.
    constexpr int step = 4096;
    n = qMin(n, text->document->characterCount() + 1);
    while (n > 0) {
        const int before = text->position();
        const int moves = qMin(n, step);
        n -= moves;
        if (!text->movePosition(operation, mode, moves)
            || text->position() == before)
            return;
        if (!QScriptState::checkpoint(L))
            raiseError(L, luaStoppedMessage);
        // The question may have run an event loop: the text is looked up again.
        text = self.get(L);
    }
}

void select(const DocumentRef &self, double selection, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    text->select(luaEnum(selection, QTextCursor::WordUnderCursor, QTextCursor::Document, "selection"));
}

void clearSelection(const DocumentRef &self, lua_State *L) { self.get(L)->clearSelection(); }
// Each edit joins the run's one undo step of the text.
void removeSelectedText(const DocumentRef &self, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    scriptTextEdit(L, text, [text]() { text->removeSelectedText(); });
}

void insertText(const DocumentRef &self, const QString &inserted, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    scriptTextEdit(L, text, [text, &inserted]() { text->insertText(inserted); });
}

// Whether a line of the text is the header [name]: read from the text, so
// that a section a script has just written is there at once (the outline
// follows edits only a moment later).
bool hasHeader(const QTextDocument *document, const QString &name)
{
    const QString wanted = name.trimmed();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text().trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        if (close < 0)
            continue;
        const QStringView header = QStringView(line).mid(1, close - 1).trimmed();
        if (header.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
        // The outline's short name of a state: its number ("200" for
        // [Statedef 200]), whatever comment the outline adds to its row.
        static const QLatin1String statedef("statedef");
        if (header.startsWith(statedef, Qt::CaseInsensitive)
            && header.mid(statedef.size()).trimmed().compare(wanted, Qt::CaseInsensitive) == 0
            && header.size() > statedef.size() && header.at(statedef.size()).isSpace())
            return true;
    }
    return false;
}

bool sectionExists(const DocumentRef &self, const QString &name, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    // The outline's own names stay good too ("200" for [Statedef 200]), also
    // for a section the run has just written.
    if (hasHeader(text->document, name))
        return true;
    text->settleOutline();
    return text->sectionExists(name);
}

QString findValue(const DocumentRef &self, const QString &section, const QString &key, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    text->settleOutline();
    return text->findValue(section, key);
}

luabind::object singletonGroup(const DocumentRef &self, int kind, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    auto *group = qobject_cast<QParamGroup *>(text->singletonGroup(QTextElementSubType(kind)));
    return group ? luabind::object(L, ParamGroupRef(group)) : nilObject(L);
}

bool isModified(const DocumentRef &self, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    return text->isModified() || scriptEditPending(L, text);
}

bool fromFile(const DocumentRef &self, const QString &path, int codePage, bool adopt, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    if (!scriptMayReadFile(path))
        return false;
    // A load replaces the text and its history: the run's step closes first.
    endScriptEdit(L, text);
    // The readers judge what they open, not only the name looked at above.
    const OpenedFileCheckScope judged(scriptMayUseDescriptor);
    QQuietPrompt quiet;
    return text->load(path, uint(codePage), !adopt);
}

bool toFile(const DocumentRef &self, const QString &path, bool utf8, bool copy, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L);
    if (!scriptMayUsePath(path, ScriptPathUse::File))
        return false;
    QQuietPrompt quiet;
    const ScriptSaveScope judged;
    return text->save(path, utf8, copy);
}

} // namespace documentMembers
} // namespace

luabind::scope textDocumentClass()
{
    using namespace luabind;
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
        .enum_("constants")[constantValues(textDocumentConstants())];
}

const std::vector<ClassConstant> &textDocumentConstants()
{
    using C = QTextCursor;
    // A line is a text block: the Lua names say line where Qt says block.
    static const std::vector<ClassConstant> constants = {
        {"NoMove", C::NoMove}, {"Start", C::Start}, {"StartOfLine", C::StartOfLine},
        {"StartOfWord", C::StartOfWord}, {"PreviousLine", C::PreviousBlock},
        {"PreviousCharacter", C::PreviousCharacter}, {"PreviousWord", C::PreviousWord},
        {"End", C::End}, {"EndOfWord", C::EndOfWord}, {"EndOfLine", C::EndOfBlock},
        {"NextLine", C::NextBlock}, {"NextCharacter", C::NextCharacter}, {"NextWord", C::NextWord},
        {"MoveAnchor", C::MoveAnchor}, {"KeepAnchor", C::KeepAnchor},
        {"WordUnderCursor", C::WordUnderCursor}, {"LineUnderCursor", C::BlockUnderCursor},
        {"Document", C::Document},
        {"StageBG", 10}, {"TitleBG", 11}, {"SelectBG", 12}, {"VersusBG", 13}, {"VictoryBG", 14},
        {"OptionBG", 15}, {"Info", 16}, {"Files", 17}, {"Arcade", 18}, {"BGDef", 19},
        {"StageInfo", 20}, {"PlayerInfo", 21}, {"Camera", 22}, {"TitleBGDef", 23},
        {"SelectBGDef", 24}, {"VersusBGDef", 25}, {"VictoryBGDef", 26}, {"OptionBGDef", 27},
        {"SceneDef", 28}, {"Def", 29}};
    return constants;
}
