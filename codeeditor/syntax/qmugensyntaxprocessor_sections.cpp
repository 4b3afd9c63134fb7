/*
 * Turns a MUGEN definition file into coloured and checked lines, one section at a time. readHeader
 * works out what kind of section a bracketed header opens and keeps it in m_state; the other
 * readers get that state back as previousState. readBody uses the kind to pick a special reader, a
 * parameter table or readControllerLine. In controller groups readTypeLine replaces the group's
 * kind with a narrower one plus the controller's index, from which readControllerLine finds the
 * parameters to check. The readers share m_token, which next and expect move on, so a position or
 * text needed later is taken before those calls.
 */
#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"
#include "core/qprojecttypes.h"
#include "text/qsyntaxformats.h"

#include <QRegularExpression>

using namespace QMugenBlockState;
using QMugenSyntaxText::inList;

namespace {

// The sections of DEF-family files whose parameters come from a table.
struct TableSection
{
    // Compared with the kind of the previous state in readBody; a kind without a row here or a
    // case in the switch there ends up in readControllerLine.
    int kind;
    QMugenSyntaxProperties::Section table;
    // Shown to the user in the message for an unknown parameter, so it is spelled as in the file
    // and not used for lookups.
    const char *displayName;
};

const TableSection tableSections[] = {
    {Data, QMugenSyntaxProperties::Data, "Data"},
    {Size, QMugenSyntaxProperties::Size, "Size"},
    {Velocity, QMugenSyntaxProperties::Velocity, "Velocity"},
    {Movement, QMugenSyntaxProperties::Movement, "Movement"},
    {Files, QMugenSyntaxProperties::Files, "Files"},
    {Arcade, QMugenSyntaxProperties::Arcade, "Arcade"},
    {Camera, QMugenSyntaxProperties::Camera, "Camera"},
    {PlayerInfo, QMugenSyntaxProperties::PlayerInfo, "PlayerInfo"},
    {Bound, QMugenSyntaxProperties::Bound, "Bound"},
    {Scaling, QMugenSyntaxProperties::Scaling, "Scaling"},
    {StageInfo, QMugenSyntaxProperties::StageInfo, "StageInfo"},
    {Shadow, QMugenSyntaxProperties::Shadow, "Shadow"},
    {Reflection, QMugenSyntaxProperties::Reflection, "Reflection"},
    {Music, QMugenSyntaxProperties::Music, "Music"},
    {BgDef, QMugenSyntaxProperties::BgDef, "BGDef"},
    {BgCtrlDef, QMugenSyntaxProperties::BgControlDef, "BGCtrlDef"},
    {FntV2, QMugenSyntaxProperties::Fnt, "FNT v2"},
    {SceneDef, QMugenSyntaxProperties::SceneDef, "SceneDef"},
    {Scene, QMugenSyntaxProperties::Scene, "Scene"},
};

// Pairs a header word with the state kind it opens. The kind is a plain int here, so it is cast
// back to Kind before make packs it into a state.
struct HeaderWord
{
    const char *word;
    int kind;
};

// Header words that may carry a two-letter language prefix ("en.Quotes").
const HeaderWord prefixedWords[] = {
    {"quotes", Quotes}, {"info", Info}, {"files", Files}, {"arcade", Arcade},
    {"remap", Remap}, {"defaults", Defaults}, {"stageinfo", StageInfo}, {"music", Music},
    {"bgdef", BgDef}, {"scenedef", SceneDef}, {"def", FontDef},
};

// First words of the sections of system screens, fight screens and the
// character select list; their keys are many and free, so only the shape
// "key = value" of their lines is checked.
const char *const screenWords[] = {
    "lifebar", "simul", "turns", "powerbar", "face", "name", "time", "combo", "round",
    "winicon", "fightfx", "title", "select", "vs", "versus", "demo", "continue", "game",
    "victory", "win", "default", "end", "survival", "option", "options", "tag", "hiscore", nullptr};

// "trigger" and a number, in any case: read on every controller line, so not
// with a pattern.
bool isNumberedTrigger(const QString &word)
{
    // The length of "trigger". The word must be longer, so a bare "trigger" fails; "Trigger12"
    // passes because positions 7 and 8 are digits, while "trigger1a" and "triggerall" fail at
    // their first letter after the prefix.
    constexpr int prefix = 7;
    if (word.size() <= prefix || !word.startsWith(QLatin1String("trigger"), Qt::CaseInsensitive))
        return false;
    for (int i = prefix; i < word.size(); ++i) {
        if (word.at(i) < QLatin1Char('0') || word.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isBackgroundKind(int kind)
{
    // Bg and BgCtrl are the kinds before a type line, BgElement and BgControl the ones after it.
    // Both stages are listed, so a group is seen as following a background whether or not its
    // predecessor had a type line.
    return kind == BgDef || kind == Bg || kind == BgElement || kind == BgCtrlDef || kind == BgCtrl
        || kind == BgControl;
}

} // namespace

// Headers ----------------------------------------------------------------------

void QMugenSyntaxProcessor::readHeader(int previousKind)
{
    // Expects m_token on the opening bracket. The variable state stays 0 until a rule recognises
    // the header, and a 0 left at the end makes the group invalid. The previous kind matters just
    // for free names that have a meaning after a background.
    const int headerStart = m_token.start;
    QTextCharFormat format = baseFormat(QSyntaxFormats::Block);
    next();
    int state = 0;
    // Passes over the free text of a header. It also stops at TokEnd, so an unclosed header cannot
    // loop and is caught by the bracket test at the end.
    const auto readToClose = [this]() {
        while (m_token.type != TokRightBracket && m_token.type != TokEnd)
            next();
    };
    // Headers that are one word and nothing more to read.
    static const HeaderWord plainHeaders[] = {
        {"command", Command},   {"data", Data},         {"size", Size},       {"velocity", Velocity},
        {"movement", Movement}, {"bg", Bg},             {"bgctrl", BgCtrl},   {"bgctrldef", BgCtrlDef},
        {"camera", Camera},     {"playerinfo", PlayerInfo}, {"bound", Bound}, {"scaling", Scaling},
        {"shadow", Shadow},     {"reflection", Reflection}};
    const auto plainHeader = [this]() -> const HeaderWord * {
        // The word is compared as it stands, without removing a language prefix: "data" is found
        // here, but "en.data" goes on to the prefix rules, whose list does not hold it.
        for (const HeaderWord &header : plainHeaders) {
            if (m_tok.textIs(header.word))
                return &header;
        }
        return nullptr;
    };
    if (m_token.type == TokIdentifier) {
        const QString word = tokenText();
        if (m_tok.textIs("begin")) {
            next();
            if (isIdentifier("action")) {
                next();
                // The number is required: "[Begin Action 5]" becomes Action, while "[Begin
                // Action]" leaves state at 0 and is reported as an invalid group.
                if (m_token.type == TokInteger)
                    state = make(Action);
            }
        } else if (m_tok.textIs("state")) {
            state = make(State);
            const int wordEnd = m_token.end();
            // The character right after the word is looked up in the raw line, as the next token
            // does not tell whether a blank came before it. "[State 200, 1]" has its space at
            // wordEnd; "[State200" style spellings never get here as the word "state".
            const QString line = lineBlock().text();
            const bool spaced = wordEnd < line.size() && line.at(wordEnd) == QLatin1Char(' ');
            next();
            readToClose();
            if (m_token.type == TokRightBracket && !spaced) {
                addError(format, tr("Space required after State"), 0, m_token.length);
            } else if (m_token.type == TokEnd) {
                addError(format, tr("Wrong State"), 0, m_token.length);
            }
        } else if (m_tok.textIs("statedef")) {
            next();
            if (m_token.type == TokInteger) {
                // The kind is set before the rest is checked, so a header such as "[Statedef 200
                // x]" gets an error on x but its lines are still read as those of a StateDef,
                // provided the bracket is closed.
                state = make(StateDef);
                next();
                if (m_token.type != TokComma && m_token.type != TokRightBracket)
                    addErrorAtToken(format, tr("Wrong StateDef"));
                readToClose();
            }
        } else if (const HeaderWord *plain = plainHeader()) {
            state = make(Kind(plain->kind));
            // Background headers carry a name of their own up to the bracket.
            if (plain->kind == Bg || plain->kind == BgCtrl || plain->kind == BgCtrlDef)
                readToClose();
        } else if (m_tok.textIs("palette")) {
            next();
            if (isIdentifier("keymap"))
                state = make(PaletteKeymap);
        } else if (m_tok.textIs("scene")) {
            // What follows the word is optional. "[Scene]" is on its bracket after one step, while
            // "[Scene 0]" needs a second step to get past the 0.
            next();
            if (m_token.type != TokRightBracket)
                next();
            state = make(Scene);
        } else {
            static const QRegularExpression prefixed(
                QRegularExpression::anchoredPattern(QStringLiteral("(?:[a-z]{2,2}\\.)?([^.]+)")),
                QRegularExpression::CaseInsensitiveOption);
            // For "en.Quotes" the capture is "Quotes", and a plain "Quotes" is captured whole. A
            // word with further dots, such as "a.b.c", does not match; its name stays empty, so
            // none of the rules below applies and the group is invalid.
            const QRegularExpressionMatch match = prefixed.match(word);
            const QString name = match.hasMatch() ? match.captured(1) : QString();
            for (const HeaderWord &known : prefixedWords) {
                if (name.compare(QLatin1String(known.word), Qt::CaseInsensitive) == 0)
                    state = make(Kind(known.kind));
            }
            // The header needs two words, "FNT" and "v2"; with anything else after "FNT" state
            // remains 0 and the rules for free names get their turn.
            if (!state && name.compare(QLatin1String("fnt"), Qt::CaseInsensitive) == 0) {
                next();
                if (isIdentifier("v2")) {
                    next();
                    state = make(FntV2);
                }
            }
            // A system screen has music of its own, not a stage's.
            if (kind(state) == Music && (contentKind() == SystemScreen || contentKind() == FightFX))
                state = make(Screen);
            if (!state && !name.isEmpty()) {
                // Screens, storyboards and fight screens name their own
                // sections: "<name>CtrlDef" and "<name>Ctrl" groups control a
                // background by their own name, "<name>Def" groups hold
                // background definitions, a group that follows a background
                // is one more element of it, the select lists hold entries
                // and the screen groups hold free keys.
                const auto ends = [&name](const char *suffix) {
                    const QLatin1String tail(suffix);
                    return name.size() > tail.size() && name.endsWith(tail, Qt::CaseInsensitive);
                };
                // The order of these tests matters. A name ending in "CtrlDef" also ends in "Def",
                // so the longer ending is tried first, or a control group would become a BgDef.
                // The screen words come before the last rule, so "[Title Info]" is a Screen even
                // right after a background.
                if (ends("ctrldef")) {
                    state = make(BgCtrlDef);
                    readToClose();
                } else if (ends("ctrl") && isBackgroundKind(previousKind)) {
                    state = make(BgCtrl);
                    readToClose();
                } else if (name.compare(QLatin1String("characters"), Qt::CaseInsensitive) == 0
                           || name.compare(QLatin1String("extrastages"), Qt::CaseInsensitive) == 0) {
                    state = make(SelectList);
                } else if (ends("def")) {
                    state = make(BgDef);
                } else if (inList(name, screenWords)) {
                    state = make(Screen);
                    readToClose();
                } else if (isBackgroundKind(previousKind)) {
                    // The last resort: a name no rule knows is taken as a background element, but
                    // just after a background. Elsewhere state stays 0 and the group is reported.
                    state = make(Bg);
                    readToClose();
                }
            }
        }
    }
    // The short rules stop on the last word they read, the others already on the bracket. One step
    // brings "[Data]" from its word to the bracket; "[Data x]" lands on x instead and fails the
    // test below.
    if (m_token.type != TokRightBracket && m_token.type != TokEnd)
        next();
    if (m_token.type != TokRightBracket || !state) {
        addErrorAtToken(format, tr("Invalid group"));
        // The header's error stands for its group: its lines are not read
        // as lines of some other section.
        state = make(UnknownGroup);
    }
    m_state = state;
    // Taken before next moves on. The mark runs from the opening bracket to the end of the current
    // token, which is the closing bracket or the token where reading stopped.
    const int end = m_token.end();
    mark(headerStart, end - headerStart, format);
    next();
}

void QMugenSyntaxProcessor::readTypeLine(int previousState)
{
    // Reads "type = name" and narrows the state: a known name gives a state with the controller's
    // index, and a wrong or too new one gives InvalidController, so that readControllerLine stays
    // quiet about the parameters that follow.
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    expect(TokEqual);
    const QString name = tokenText();
    const int k = kind(previousState);
    using P = QMugenSyntaxProperties;
    if (m_properties && k == State) {
        const int i = m_properties->findController(P::StateControllers, name);
        if (i >= 0) {
            const QMugenController *controller = m_properties->controller(P::StateControllers, i);
            // A controller newer than the project's version is known but refused, with a message
            // of its own instead of the one for an unknown type.
            if (version() < controller->minVersion) {
                QTextCharFormat error;
                addErrorAtToken(error, tr("Controller invalid for the M.U.G.E.N. version of the current project"));
                mark(m_token.start, m_token.length, error);
                m_state = make(InvalidController);
                return;
            }
            QTextCharFormat format = baseFormat(QSyntaxFormats::Controller);
            if (!controller->deprecated.isEmpty() && controller->deprecatedVersion <= version())
                addDeprecation(format, tr("State controller deprecated in the M.U.G.E.N %1").arg(controller->deprecated),
                               m_token.start, m_token.length);
            // Marked before expect steps past the name. The expect here gets no format, as this
            // one may already carry a deprecation notice.
            mark(m_token.start, m_token.length, format);
            expect(TokIdentifier);
            m_state = make(StateController, i);
            return;
        }
    } else if (m_properties && (k == BgCtrl || k == Bg || k == FontDef)) {
        // The index found is a position in this one list. readControllerLine has to use the same
        // pairing: BgControl with BgControls, BgElement with BgControllers and FontDefinition with
        // FntDefs.
        const P::ControllerKind list = k == BgCtrl ? P::BgControls : k == Bg ? P::BgControllers : P::FntDefs;
        const int i = m_properties->findController(list, name);
        if (i >= 0) {
            expect(TokIdentifier, QSyntaxFormats::Controller);
            m_state = make(k == BgCtrl ? BgControl : k == Bg ? BgElement : FontDefinition, i);
            return;
        }
    }
    QString message;
    switch (k) {
    case FontDef: message = tr("Unknown 'Def' type"); break;
    case Bg: message = tr("Unknown 'BG' type"); break;
    case BgCtrl: message = tr("Unknown 'BG Ctrl' type"); break;
    default: message = tr("Unknown 'State' type"); break;
    }
    QTextCharFormat error;
    addErrorAtToken(error, message);
    mark(m_token.start, m_token.length, error);
    m_state = make(InvalidController);
}

void QMugenSyntaxProcessor::readBody(int previousState)
{
    // Special readers come first, then the table sections, and what is left is a line of a
    // controller group. Lines before any header (None) and lines under an invalid header are
    // skipped without messages.
    const int k = kind(previousState);
    switch (k) {
    case None:
    case UnknownGroup:
        skipLine();
        return;
    case Remap: readRemap(); return;
    case Defaults: readDefaults(); return;
    case Command: readCommand(); return;
    case StateDef: readStateDef(); return;
    case Quotes: readQuotes(); return;
    case Action: readAction(); return;
    case Info: readInfo(); return;
    case PaletteKeymap: readPaletteKeymap(); return;
    case Screen: readScreenLine(); return;
    case SelectList: readSelectLine(); return;
    default: break;
    }
    for (const TableSection &entry : tableSections) {
        if (entry.kind == k) {
            static const QMap<QString, QMugenTypeInfo> empty;
            checkParameter(m_properties ? m_properties->section(entry.table) : empty,
                           QLatin1String(entry.displayName));
            return;
        }
    }
    readControllerLine(previousState);
}

void QMugenSyntaxProcessor::readControllerLine(int previousState)
{
    using P = QMugenSyntaxProperties;
    // Handles the lines of controller groups both before and after their type line. The index is
    // meaningful only for the kinds that readTypeLine narrowed; the tests on the kind below decide
    // whether it is used.
    const int k = kind(previousState);
    const int i = index(previousState);
    if (k == StateController && (m_tok.textIs("ignorehitpause") || m_tok.textIs("persistent"))
        && m_token.type == TokIdentifier) {
        expect(TokIdentifier, QSyntaxFormats::Keyword);
        expect(TokEqual);
        readExpression();
        return;
    }
    // Before its "type" line a background control may already be timed.
    if (((k == BgControl && i > 0) || k == BgCtrl) && m_token.type == TokIdentifier) {
        const bool time = m_tok.textIs("time");
        if (time || m_tok.textIs("ctrlid")) {
            expect(TokIdentifier, QSyntaxFormats::Keyword);
            expect(TokEqual);
            expect(TokInteger, QSyntaxFormats::Number);
            // The first integer has been read already, so n starts at 1: "time" takes up to 3
            // integers and "ctrlid" up to 11. The loop ends at the first token that is not a
            // comma.
            for (int n = 1; m_token.type == TokComma && n < (time ? 3 : 11); ++n) {
                next();
                expect(TokInteger, QSyntaxFormats::Number);
            }
            return;
        }
    }
    if (m_token.type != TokIdentifier || !m_properties)
        return;
    // A controller whose type line is wrong has said so there; its
    // parameters cannot be checked and are not reported one by one.
    if (k == InvalidController && !tokenText().startsWith(QLatin1String("trigger"), Qt::CaseInsensitive)) {
        skipLine();
        return;
    }
    const QMugenController *controller = nullptr;
    if (k == FontDefinition)
        controller = m_properties->controller(P::FntDefs, i);
    else if (k == BgControl)
        controller = m_properties->controller(P::BgControls, i);
    else if (k == BgElement)
        controller = m_properties->controller(P::BgControllers, i);
    if (controller) {
        checkParameter(controller->params, controller->name);
        return;
    }
    if (k == BgControl || k == BgElement || k == FontDefinition)
        return;
    // The engine reads the keys of a background element, a background
    // control or a font definition in any order: a key before the "type"
    // line is one that some type of the section has.
    if (k == Bg || k == BgCtrl || k == FontDef) {
        const P::ControllerKind list = k == BgCtrl ? P::BgControls : k == Bg ? P::BgControllers : P::FntDefs;
        const auto &all = m_properties->controllers(list);
        if (all.empty())
            return;
        const QString name = tokenText();
        // If no type has the key, the first controller stays the owner; checkParameter then fails
        // to find the key there and reports it. hasEntry is used for the search because it reads
        // no tokens, so trying many candidates leaves the line where it was.
        const QMugenController *owner = all.front().get();
        for (const auto &candidate : all) {
            if (hasEntry(candidate->params, name)) {
                owner = candidate.get();
                break;
            }
        }
        checkParameter(owner->params, QLatin1String(k == BgCtrl ? "BGCtrl" : k == Bg ? "BG" : "Def"));
        return;
    }
    // Reached before the type line (State), after it (StateController) and under a wrong type
    // (InvalidController), so triggers are read alike in all three. "triggerall" has no number and
    // needs its own test.
    if (m_tok.textIs("triggerall") || isNumberedTrigger(tokenText())) {
        m_sawTrigger1 = m_tok.textIs("trigger1");
        expect(TokIdentifier, QSyntaxFormats::Keyword);
        expect(TokEqual);
        readExpression();
        return;
    }
    // Before the type line the controller is unknown, so keys other than triggers are left
    // unchecked.
    if (k != StateController)
        return;
    controller = m_properties->controller(P::StateControllers, i);
    if (!controller)
        return;
    // The controller named null has its parameters skipped, whatever they are.
    if (controller->name == QLatin1String("null")) {
        skipLine();
        return;
    }
    checkParameter(controller->params, controller->name);
}

void QMugenSyntaxProcessor::readScreenLine()
{
    if (m_token.type != TokIdentifier)
        return;
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    expect(TokEqual);
    // The values of screen keys are numbers, strings and names in forms the
    // tables do not describe: they are coloured, not checked.
    while (m_token.type != TokEnd) {
        if (m_token.type == TokInteger || m_token.type == TokFloat)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        else if (m_token.type == TokString)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
    }
}

void QMugenSyntaxProcessor::readSelectLine()
{
    // A character or stage, then its options: a name or file, "key = value",
    // or a word such as randomselect, one field between two commas. The
    // fields are coloured, not checked.
    while (m_token.type != TokEnd) {
        if (m_token.type == TokIdentifier) {
            // A copy, because next replaces m_token and only the token after the word tells
            // whether it was a key. In "order = 3" the word is coloured as a keyword once the
            // equals sign is seen.
            const QMugenToken word = m_token;
            next();
            if (m_token.type == TokEqual) {
                mark(word.start, word.length, baseFormat(QSyntaxFormats::Keyword));
                next();
            }
            // The token after the word, or after its equals sign, has not been looked at yet, so
            // the loop goes round without another next; stepping here would leave a number or
            // string uncoloured.
            continue;
        }
        if (m_token.type == TokInteger || m_token.type == TokFloat)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        else if (m_token.type == TokString)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
    }
}
