#include "scriptpropertyroutes.h"

namespace {

// The big counts an object is grown to first: about the bounds that depend
// on them (a table of 4000 rows changes its columns only up to six).
const char *const bigCounts[] = {"4000", "10001"};

// How Qt comes to apply a style sheet's properties: at polish, when shown,
// rendered or measured.
const char *const polishTriggers[] = {
    "o:show()", "o:show() P(SPIN, 50)", "o:render(Image(16, 16, 5))", "KEEP[#KEEP + 1] = o.sizeHint",
    "o:adjustSize()",
};

// The declaration's name, "qproperty-" and the property's, spelt as Qt's
// CSS reader reads it: plain, in capitals, or with letters written as hex
// escapes (six digits, so that no letter after one is taken into it) or as
// escapes of the letter itself (only of letters that are no hex digits).
QString declarationName(FuzzDraw &d, const QString &property)
{
    const QString plain = QStringLiteral("qproperty-") + property;
    switch (d.below(4)) {
    case 0:
        return plain;
    case 1:
        return plain.toUpper();
    default:
        break;
    }
    QString spelt;
    const bool hex = d.chance(50);
    for (const QChar c : plain) {
        const bool hexDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c.isDigit();
        if (d.chance(30) && c.unicode() < 128) {
            if (hex)
                spelt += QStringLiteral("\\%1").arg(c.unicode(), 6, 16, QLatin1Char('0'));
            else if (!hexDigit)
                spelt += QLatin1Char('\\') + c;
            else
                spelt += c;
        } else {
            spelt += c;
        }
    }
    return spelt;
}

// A Lua string literal of text, in long brackets.
QString luaLiteral(const QString &text)
{
    return QStringLiteral("[==[%1]==]").arg(text);
}

} // namespace

namespace ScriptPropertyRoutes {

QString prelude()
{
    return QStringLiteral(
        "-- A Lua value as a style sheet writes it: a number as it is, a text quoted\n"
        "-- (k 1: each \"(\" escaped, k 2: each \"u\" a hex escape), anything else by name.\n"
        "function CSSV(v, k)\n"
        "  if type(v) == 'number' then return string.format('%.17g', v) end\n"
        "  if type(v) == 'string' then\n"
        "    local s = v:gsub('\\\\', '\\\\\\\\'):gsub('\"', '\\\\\"')\n"
        "    if k == 1 then s = s:gsub('%(', '\\\\(') elseif k == 2 then s = s:gsub('u', '\\\\000075') end\n"
        "    return '\"' .. s .. '\"'\n"
        "  end\n"
        "  return tostring(v)\n"
        "end\n");
}

QString route(FuzzDraw &d, const QString &cls, bool widget, const QString &name, const QString &value,
              const QStringList &counts)
{
    QStringList parts;
    parts << QStringLiteral("local o = %1() KEEP[#KEEP + 1] = o").arg(cls);
    // Grown first through its member, where the object has a count to grow.
    QString grown;
    if (!counts.isEmpty() && d.chance(60)) {
        const QString count = counts.at(d.below(int(counts.size())));
        if (count != name) {
            grown = QStringLiteral("%1 = %2").arg(count, d.pickOf(bigCounts));
            parts << QStringLiteral("P(function() o.%1 end)").arg(grown);
        }
    }
    const int how = d.below(widget ? 4 : 3);
    if (how == 0) {
        parts << QStringLiteral("P(function() o:setProperty(\"%1\", %2) end)").arg(name, value);
    } else if (how == 1) {
        parts << QStringLiteral("P(function() o{%1 = %2} end)").arg(name, value);
    } else if (how == 2) {
        // A constructor table, with the count grown in the same table.
        const QString keys = grown.isEmpty() ? QStringLiteral("%1 = %2").arg(name, value)
                                             : QStringLiteral("%1, %2 = %3").arg(grown, name, value);
        parts << QStringLiteral("P(function() o = %1{%2} KEEP[#KEEP + 1] = o end)").arg(cls, keys);
    } else {
        // A style sheet setting it at polish: the declaration's value made
        // from the Lua value when the script runs.
        const QString selector = d.pick({"*", "QWidget", "QWidget, *"});
        const QString declaration = declarationName(d, name);
        const QString spelling = QString::number(d.below(3));
        const QString sheet = luaLiteral(selector + QStringLiteral(" { ") + declaration + QStringLiteral(": "))
            + QStringLiteral(" .. CSSV(") + value + QStringLiteral(", ") + spelling + QStringLiteral(") .. ' }'");
        switch (d.below(4)) {
        case 0:
            parts << QStringLiteral("P(function() o.styleSheet = %1 end)").arg(sheet);
            break;
        case 1:
            parts << QStringLiteral("P(function() o:setProperty(\"styleSheet\", %1) end)").arg(sheet);
            break;
        case 2:
            parts << QStringLiteral("P(function() o{styleSheet = %1} end)").arg(sheet);
            break;
        default:
            parts << QStringLiteral("local w = Widget() KEEP[#KEEP + 1] = w P(function() o:setParent(w) end) "
                                    "P(function() w.styleSheet = %1 end) P(function() w:show() end)")
                         .arg(sheet);
            break;
        }
    }
    if (widget)
        parts << QStringLiteral("P(function() %1 end)").arg(d.pickOf(polishTriggers));
    return parts.join(QLatin1Char(' '));
}

} // namespace ScriptPropertyRoutes
