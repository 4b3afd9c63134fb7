#include "engine/qboundedregex.h"

#include "engine/qscriptstate.h"
#include "values/qluaenums.h"
#include "values/qluastatetoken.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QRegularExpression>

#include <luabind/luabind.hpp>

#include <lua.hpp>


#include <string>
#include <vector>

namespace {

// Qt's machine stack for compiled matches: the same, so that a match that
// succeeds here succeeds in Qt too. The match limits are PCRE2's defaults, as
// Qt's: a match gives up exactly where Qt's would.
constexpr size_t jitStackStart = 32 * 1024;
constexpr size_t jitStackMax = 512 * 1024;

// A Lua error at the script line that made the call: the first Lua function's
// up the stack (luabind's own C functions may stand between).
[[noreturn]] void raiseError(lua_State *L, const QString &message)
{
    const std::string text = luaScriptPosition(L) + message.toStdString();
    lua_pushlstring(L, text.data(), text.size());
    throw luabind::error(L);
}

QString shortened(const QString &text)
{
    return text.size() <= 60 ? text : text.left(57) + QStringLiteral("...");
}

} // namespace

struct QBoundedRegex::Compiled
{
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;
    pcre2_match_data *data = nullptr;

    ~Compiled()
    {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

QBoundedRegex::QBoundedRegex(const QString &pattern, Qt::CaseSensitivity cs)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF;
    if (cs == Qt::CaseInsensitive)
        options |= PCRE2_CASELESS;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                     options, &error, &offset, nullptr);
    if (!code)
        return;
    auto compiled = std::make_unique<Compiled>();
    compiled->code = code;
    // Without machine code PCRE2 interprets the pattern: slower, with the same
    // results and limits.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    compiled->context = pcre2_match_context_create(nullptr);
    compiled->stack = pcre2_jit_stack_create(jitStackStart, jitStackMax, nullptr);
    compiled->data = pcre2_match_data_create_from_pattern(code, nullptr);
    if (!compiled->context || !compiled->stack || !compiled->data)
        return; // no memory: every match gives up
    pcre2_jit_stack_assign(compiled->context, nullptr, compiled->stack);
    m_compiled = std::move(compiled);
}

QBoundedRegex::~QBoundedRegex() = default;

QBoundedRegex::Result QBoundedRegex::match(QStringView subject) const
{
    if (!m_compiled)
        return NoMatch;
    const int rc = pcre2_match(m_compiled->code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                               PCRE2_SIZE(subject.size()), 0, 0, m_compiled->data, m_compiled->context);
    if (rc >= 0)
        return Match;
    switch (rc) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_NOMEMORY:
        return TooComplex;
    default:
        // No match, or a text that is not valid UTF-16: Qt finds nothing there either.
        return NoMatch;
    }
}

// Between two matches of a long series (each ends within Qt's own limit):
// the watchdog's question comes on time, and a stop ends the series.
void checkRun(lua_State *L)
{
    if (!QScriptState::checkpoint(L))
        raiseError(L, QString::fromLatin1(luaStoppedMessage));
}

void checkNameFilters(lua_State *L, const QStringList &filters, const QStringList &names, Qt::CaseSensitivity cs)
{
    // A listing with the filter "*" among its filters filters nothing.
    if (filters.isEmpty() || names.isEmpty() || filters.contains(QLatin1String("*")))
        return;
    std::vector<std::unique_ptr<QBoundedRegex>> compiled;
    compiled.reserve(size_t(filters.size()));
    for (const QString &filter : filters)
        compiled.push_back(std::make_unique<QBoundedRegex>(QRegularExpression::wildcardToRegularExpression(filter), cs));
    for (const QString &name : names) {
        // As QDir: the filters in order, up to the first that matches.
        for (size_t i = 0; i < compiled.size(); ++i) {
            checkRun(L);
            const QBoundedRegex::Result result = compiled[i]->match(name);
            if (result == QBoundedRegex::TooComplex) {
                raiseError(L, QStringLiteral("name filter too complex: matching \"%1\" against a file name was "
                                             "given up (use fewer '*' in the name filters, or list a folder of "
                                             "shorter names)")
                                  .arg(shortened(filters.at(qsizetype(i)))));
            }
            if (result == QBoundedRegex::Match)
                break;
        }
    }
}

QFindItemsMatch::QFindItemsMatch(lua_State *L, const QString &text, int flags)
    : m_state(L)
    , m_text(text)
    , m_type(flags & int(Qt::MatchTypeMask))
    , m_cs((flags & int(Qt::MatchCaseSensitive)) ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
    if (m_type == int(Qt::MatchRegularExpression))
        m_regex = std::make_unique<QBoundedRegex>(text, m_cs);
    else if (m_type == int(Qt::MatchWildcard))
        m_regex = std::make_unique<QBoundedRegex>(QRegularExpression::wildcardToRegularExpression(text), m_cs);
}

QFindItemsMatch::~QFindItemsMatch() = default;

bool QFindItemsMatch::matches(const QVariant &value)
{
    checkRun(m_state);
    if (m_type == int(Qt::MatchExactly))
        return QVariant(m_text) == value;
    const QString text = value.toString();
    switch (m_type) {
    case int(Qt::MatchRegularExpression):
    case int(Qt::MatchWildcard): {
        const QBoundedRegex::Result result = m_regex->match(text);
        if (result == QBoundedRegex::TooComplex) {
            raiseError(m_state, m_type == int(Qt::MatchRegularExpression)
                                    ? QStringLiteral("regular expression too complex: the search was given up "
                                                     "(simplify the pattern, for instance nested repetitions such "
                                                     "as (a+)+, or search shorter texts)")
                                    : QStringLiteral("wildcard too complex: the search was given up (use fewer "
                                                     "'*' in the wildcard, or search shorter texts)"));
        }
        return result == QBoundedRegex::Match;
    }
    case int(Qt::MatchStartsWith):
        return text.startsWith(m_text, m_cs);
    case int(Qt::MatchEndsWith):
        return text.endsWith(m_text, m_cs);
    case int(Qt::MatchFixedString):
        return text.compare(m_text, m_cs) == 0;
    default:
        return text.contains(m_text, m_cs);
    }
}
