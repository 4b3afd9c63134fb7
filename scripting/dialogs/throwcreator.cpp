#include "dialogs/throwcreator.h"

#include "dialogs/thrwdlg.h"
#include "engine/qscriptstate.h"
#include "values/qluavalues.h"

#include "core/quserprompt.h"
#include "enginetext/qcommands.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qproject.h"
#include "states/qstateseditor.h"

#include <lua.hpp>

#include <QCoreApplication>
#include <QRegularExpression>

#include <climits>
#include <stdexcept>

namespace {

std::function<int(ThrwDlg &)> &dialogHook()
{
    static std::function<int(ThrwDlg &)> hook;
    return hook;
}

void setNumber(lua_State *L, const char *key, double value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

} // namespace

void ThrowCreator::setDialogHook(std::function<int(ThrwDlg &)> hook)
{
    dialogHook() = std::move(hook);
}

QString ThrowCreator::scriptText(const ThrowData &data)
{
    QScriptState state;
    lua_State *L = state.state();
    try {
        state.runFile(QStringLiteral("common/Throw"));
        lua_getglobal(L, "makeThrow");
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, "the script has no function \"makeThrow\"");
            throw std::runtime_error("lua runtime error");
        }
        lua_newtable(L);
        setNumber(L, "StateDef", data.stateDef);
        setNumber(L, "P1AnimStart", data.p1AnimStart);
        setNumber(L, "P1Anim", data.p1Anim);
        setNumber(L, "P2Anim", data.p2Anim);
        setNumber(L, "XVelocity", data.xVelocity);
        setNumber(L, "YVelocity", data.yVelocity);
        setNumber(L, "BindCount", data.binds.size());
        lua_createtable(L, int(data.binds.size()), 0);
        for (int i = 0; i < data.binds.size(); ++i) {
            lua_createtable(L, 0, 3);
            setNumber(L, "X", data.binds.at(i).x);
            setNumber(L, "Y", data.binds.at(i).y);
            setNumber(L, "SprPriority", data.binds.at(i).sprPriority);
            lua_rawseti(L, -2, i + 1);
        }
        if (QScriptState::protectedCall(L, 2, 1) != LUA_OK)
            throw std::runtime_error("lua runtime error");
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            lua_pushstring(L, "the function \"makeThrow\" did not return a text");
            throw std::runtime_error("lua runtime error");
        }
        const QString text = QString::fromUtf8(lua_tostring(L, -1));
        lua_pop(L, 1);
        return text;
    } catch (const std::exception &e) {
        if (!state.wasStopped())
            QUserPrompt::instance()->critical(QCoreApplication::translate("ThrowCreator", "Throw script error"),
                                              shownScriptText(QByteArrayView(e.what())) + QLatin1Char(' ')
                                                  + shownScriptText(state.lastError()));
        return QString();
    }
}

QSet<int> ThrowCreator::definedStates(const QProject *project)
{
    static const QRegularExpression header(QStringLiteral("^[ \\t]*\\[[ \\t]*statedef[ \\t]+(-?\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::MultilineOption);
    QSet<int> numbers;
    if (!project)
        return numbers;
    QList<const QSyntaxTextEditor *> texts;
    for (const QSyntaxTextEditor *state : project->states)
        texts.append(state);
    // The engine reads states from the command file too.
    if (project->commands)
        texts.append(project->commands);
    for (const QSyntaxTextEditor *text : std::as_const(texts)) {
        QRegularExpressionMatchIterator it = header.globalMatch(text->text());
        while (it.hasNext()) {
            bool ok = false;
            const int number = it.next().captured(1).toInt(&ok);
            if (ok)
                numbers.insert(number);
        }
    }
    return numbers;
}

int ThrowCreator::firstFreeThrow(const QSet<int> &taken, int from)
{
    int n = from;
    while (n < INT_MAX - 2 && (taken.contains(n) || taken.contains(n + 1) || taken.contains(n + 2)))
        ++n;
    return n;
}

namespace {

// Two states of one number would leave the engine using the first and the
// throw silently dead: the user hears of it and may take free numbers.
// False when the user cancelled the throw.
bool chooseStateNumbers(const QProject *project, ThrowData &data)
{
    const QSet<int> defined = ThrowCreator::definedStates(project);
    QStringList taken;
    for (int n = data.stateDef; n <= data.stateDef + 2; ++n) {
        if (defined.contains(n))
            taken << QString::number(n);
    }
    if (taken.isEmpty())
        return true;
    const int free = ThrowCreator::firstFreeThrow(defined, data.stateDef + 1);
    const auto answer = QUserPrompt::instance()->question(
        QCoreApplication::translate("ThrwDlg", "Throw Creator"),
        QCoreApplication::translate("ThrowCreator",
                                    "The character already has states numbered %1. The throw needs three states "
                                    "of its own: insert it as the states %2, %3 and %4 instead?\n"
                                    "Choose No to insert it as the states %5 to %6 all the same.")
            .arg(taken.join(QStringLiteral(", ")))
            .arg(free)
            .arg(free + 1)
            .arg(free + 2)
            .arg(data.stateDef)
            .arg(data.stateDef + 2),
        QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No | QUserPrompt::Cancel), QUserPrompt::Yes);
    if (answer == QUserPrompt::Cancel)
        return false;
    if (answer == QUserPrompt::Yes)
        data.stateDef = free;
    return true;
}

} // namespace

QString ThrowCreator::create(QWidget *parent, QProject *project)
{
    ThrwDlg dialog(parent, project);
    const int result = dialogHook() ? dialogHook()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return QString();
    ThrowData data = dialog.throwData();
    if (!chooseStateNumbers(project, data))
        return QString();
    return scriptText(data);
}

void installThrowCreator()
{
    QStatesEditor::setThrowCreator(&ThrowCreator::create);
}
