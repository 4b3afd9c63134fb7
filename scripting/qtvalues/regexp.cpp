#include "qtvalues/regexp.h"

#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QRegExp>

using luabind::class_;
using luabind::def;

namespace {

// Enumerations arrive as plain numbers: anything outside Qt's range is the
// default, never an enumerator Qt does not have.
Qt::CaseSensitivity caseOf(int cs)
{
    return cs == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QRegExp::PatternSyntax syntaxOf(int syntax)
{
    return syntax >= QRegExp::RegExp && syntax <= QRegExp::W3CXmlSchema11 ? QRegExp::PatternSyntax(syntax)
                                                                          : QRegExp::RegExp;
}

QRegExp::CaretMode caretOf(int mode)
{
    return mode >= QRegExp::CaretAtZero && mode <= QRegExp::CaretWontMatch ? QRegExp::CaretMode(mode)
                                                                           : QRegExp::CaretAtZero;
}

void initEmpty(const luabind::argument &self)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>());
}

void initWithSyntax(const luabind::argument &self, const QString &pattern, int cs, int syntax)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern, caseOf(cs), syntaxOf(syntax)));
}

void initWithCase(const luabind::argument &self, const QString &pattern, int cs)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern, caseOf(cs)));
}

void initPattern(const luabind::argument &self, const QString &pattern)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern));
}

void initCopy(const luabind::argument &self, const QRegExp &other)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>(other));
}

QString escape(const QString &text) { return QRegExp::escape(text); }

QString capWhole(const QRegExp &rx) { return rx.cap(0); }
QString cap(const QRegExp &rx, int n) { return rx.cap(n); }

int indexIn(const QRegExp &rx, const QString &text, int offset, int caretMode)
{
    return rx.indexIn(text, offset, caretOf(caretMode));
}
int indexInText(const QRegExp &rx, const QString &text) { return rx.indexIn(text, 0, QRegExp::CaretAtZero); }
int indexInFrom(const QRegExp &rx, const QString &text, int offset)
{
    return rx.indexIn(text, offset, QRegExp::CaretAtZero);
}

int lastIndexIn(const QRegExp &rx, const QString &text, int offset, int caretMode)
{
    return rx.lastIndexIn(text, offset, caretOf(caretMode));
}
int lastIndexInText(const QRegExp &rx, const QString &text) { return rx.lastIndexIn(text, -1, QRegExp::CaretAtZero); }
int lastIndexInFrom(const QRegExp &rx, const QString &text, int offset)
{
    return rx.lastIndexIn(text, offset, QRegExp::CaretAtZero);
}

int posWhole(const QRegExp &rx) { return rx.pos(0); }
int pos(const QRegExp &rx, int n) { return rx.pos(n); }
bool exactMatch(const QRegExp &rx, const QString &text) { return rx.exactMatch(text); }

int captureCount(const QRegExp &rx) { return rx.captureCount(); }
QStringList capturedTexts(const QRegExp &rx) { return rx.capturedTexts(); }
int caseSensitivity(const QRegExp &rx) { return int(rx.caseSensitivity()); }
void setCaseSensitivity(QRegExp &rx, int cs) { rx.setCaseSensitivity(caseOf(cs)); }
QString errorString(const QRegExp &rx) { return rx.errorString(); }
bool isEmpty(const QRegExp &rx) { return rx.isEmpty(); }
bool isMinimal(const QRegExp &rx) { return rx.isMinimal(); }
void setMinimal(QRegExp &rx, bool minimal) { rx.setMinimal(minimal); }
bool isValid(const QRegExp &rx) { return rx.isValid(); }
int matchedLength(const QRegExp &rx) { return rx.matchedLength(); }
QString pattern(const QRegExp &rx) { return rx.pattern(); }
void setPattern(QRegExp &rx, const QString &pattern) { rx.setPattern(pattern); }
int patternSyntax(const QRegExp &rx) { return int(rx.patternSyntax()); }
void setPatternSyntax(QRegExp &rx, int syntax) { rx.setPatternSyntax(syntaxOf(syntax)); }

} // namespace

luabind::scope bindRegExp()
{
    return class_<QRegExp>("RegExp")
        .def("__init", &initEmpty)
        .def("__init", &initWithSyntax)
        .def("__init", &initWithCase)
        .def("__init", &initPattern)
        .def("__init", &initCopy)
        .def("cap", &capWhole)
        .def("cap", &cap)
        .def("indexIn", &indexIn)
        .def("indexIn", &indexInText)
        .def("indexIn", &indexInFrom)
        .def("lastIndexIn", &lastIndexIn)
        .def("lastIndexIn", &lastIndexInText)
        .def("lastIndexIn", &lastIndexInFrom)
        .def("pos", &posWhole)
        .def("pos", &pos)
        .property("captureCount", &captureCount)
        .property("capturedTexts", &capturedTexts)
        .property("caseSensitivity", &caseSensitivity, &setCaseSensitivity)
        .property("errorString", &errorString)
        .def("exactMatch", &exactMatch)
        .property("isEmpty", &isEmpty)
        .property("minimal", &isMinimal, &setMinimal)
        .property("isValid", &isValid)
        .property("matchedLength", &matchedLength)
        .property("pattern", &pattern, &setPattern)
        .property("patternSyntax", &patternSyntax, &setPatternSyntax)
        .scope[def("escape", &escape)];
}
