#include "dialogs/throwcreator.h"

#include "dialogs/thrwdlg.h"
#include "engine/qscriptrunner.h"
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
                                              QScriptRunner::errorText(e.what(), state));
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

bool ThrowCreator::isCommonState(int number)
{
    return number < 200 || (number >= 5000 && number <= 5999);
}

int ThrowCreator::firstFreeThrow(const QSet<int> &taken, int from)
{
    auto used = [&taken](int n) { return taken.contains(n) || isCommonState(n); };
    int n = from;
    while (n < INT_MAX - 2 && (used(n) || used(n + 1) || used(n + 2)))
        ++n;
    return n;
}

int ThrowCreator::proposedThrow(const QProject *project)
{
    return firstFreeThrow(definedStates(project), 800);
}

namespace {

enum class Numbers { Keep, Back };

// A state of a number the character already has leaves the engine using
// the first and the throw silently dead; one of the engine's common numbers
// replaces the state every character stands, walks or falls in. The user
// hears which and may take free numbers. Back: the user wants the dialog
// again.
Numbers chooseStateNumbers(const QProject *project, ThrowData &data)
{
    const QSet<int> defined = ThrowCreator::definedStates(project);
    QStringList own;
    QStringList common;
    for (int n = data.stateDef; n <= data.stateDef + 2; ++n) {
        // A number can be both: the character's own state then already
        // replaces the engine's, and the throw would replace it again.
        if (defined.contains(n))
            own << QString::number(n);
        if (ThrowCreator::isCommonState(n))
            common << QString::number(n);
    }
    if (own.isEmpty() && common.isEmpty())
        return Numbers::Keep;
    QStringList why;
    if (!own.isEmpty())
        why << QCoreApplication::translate("ThrowCreator", "The character already has states numbered %1.")
                   .arg(own.join(QStringLiteral(", ")));
    if (!common.isEmpty())
        why << QCoreApplication::translate("ThrowCreator",
                                           "The states %1 are the engine's common states (numbers below 200 and "
                                           "5000 to 5999), which every character uses: a state of the character "
                                           "with such a number replaces the engine's.")
                   .arg(common.join(QStringLiteral(", ")));
    const int free = ThrowCreator::firstFreeThrow(defined, data.stateDef + 1);
    const auto answer = QUserPrompt::instance()->question(
        QCoreApplication::translate("ThrwDlg", "Throw Creator"),
        why.join(QLatin1Char(' ')) + QLatin1Char('\n')
            + QCoreApplication::translate("ThrowCreator",
                                          "The throw needs three states of its own: insert it as the states %1, "
                                          "%2 and %3 instead?\n"
                                          "No inserts it as the states %4 to %5 all the same; Cancel goes back to "
                                          "the throw creator.")
                  .arg(free)
                  .arg(free + 1)
                  .arg(free + 2)
                  .arg(data.stateDef)
                  .arg(data.stateDef + 2),
        QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No | QUserPrompt::Cancel), QUserPrompt::Yes);
    if (answer == QUserPrompt::Cancel)
        return Numbers::Back;
    if (answer == QUserPrompt::Yes)
        data.stateDef = free;
    return Numbers::Keep;
}

} // namespace

QString ThrowCreator::create(QWidget *parent, QProject *project)
{
    ThrwDlg dialog(parent, project);
    dialog.stateDefField()->setValue(proposedThrow(project));
    dialog.stateDefField()->setToolTip(
        QCoreApplication::translate("ThrowCreator",
                                    "The first of the throw's three states. Numbers below 200 and from 5000 to "
                                    "5999 are the engine's common states; the number proposed is the first free "
                                    "one from 800 on."));
    for (;;) {
        const int result = dialogHook() ? dialogHook()(dialog) : dialog.exec();
        if (result != QDialog::Accepted)
            return QString();
        ThrowData data = dialog.throwData();
        if (chooseStateNumbers(project, data) == Numbers::Back)
            continue;
        return scriptText(data);
    }
}

void installThrowCreator()
{
    QStatesEditor::setThrowCreator(&ThrowCreator::create);
}
