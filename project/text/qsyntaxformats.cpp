/*
 * Keeps the table of highlighting formats and the base font they are built on. The first set
 * constructed registers itself in s_current, which instance() prefers over its fallback.
 * setColors() derives each format's font from the base font, so a plain setFont() shows in the
 * formats only after the next setColors().
 */
#include "text/qsyntaxformats.h"

#include <QBrush>

namespace {

QSyntaxFormats *s_current = nullptr;

// The order must follow the Format enum: setColors() and formatName() index this array by
// position.
const char *const formatNames[QSyntaxFormats::FormatCount] = {
    "comment", "number", "string", "keyword", "block", "controller", "trigger", "const", "value"
};

}

QSyntaxFormats::QSyntaxFormats()
    : m_font(QStringLiteral("Courier"), 10)
{
    m_font.setFixedPitch(true);
    for (int i = 0; i < FormatCount; ++i)
        m_formats[i].setProperty(PositionProperty, i);
    if (!s_current)
        s_current = this;
}

QSyntaxFormats::~QSyntaxFormats()
{
    // A set that never registered leaves the pointer alone; once the registered one is gone,
    // instance() returns the fallback until another set is built.
    if (s_current == this)
        s_current = nullptr;
}

QSyntaxFormats *QSyntaxFormats::instance()
{
    if (s_current)
        return s_current;
    // Built on first use without registering itself, so that the program's
    // own set still takes over when it is created; it lives to the end of
    // the run.
    static QSyntaxFormats *const fallback = [] {
        QSyntaxFormats *formats = new QSyntaxFormats;
        if (s_current == formats)
            s_current = nullptr;
        return formats;
    }();
    return fallback;
}

void QSyntaxFormats::setFont(const QFont &font, bool toFormats)
{
    m_font = font;
    if (!toFormats)
        return;
    for (QTextCharFormat &format : m_formats) {
        QFont own = m_font;
        // Weight and slant are read from the old format before setFont() replaces them.
        own.setWeight(QFont::Weight(format.fontWeight()));
        own.setItalic(format.fontItalic());
        format.setFont(own);
    }
}

void QSyntaxFormats::setColors(QMap<QString, QColorsetEntry> &colors)
{
    for (int i = 0; i < FormatCount; ++i) {
        const QString name = QString::fromLatin1(formatNames[i]);
        auto it = colors.find(name);
        if (it == colors.end())
            it = colors.insert(name, QColorsetEntry());
        const QColorsetEntry entry = it.value();

        // Starting from the existing format keeps its PositionProperty, which a fresh
        // QTextCharFormat would lack.
        QTextCharFormat format = m_formats[i];
        QFont font = m_font;
        font.setWeight(entry.bold ? QFont::Bold : QFont::Normal);
        font.setItalic(entry.italic);
        format.setFont(font);
        format.setForeground(QBrush(entry.color));
        m_formats[i] = format;
    }
}

QTextCharFormat QSyntaxFormats::format(int position) const
{
    if (position < 0 || position >= FormatCount)
        return QTextCharFormat();
    return m_formats[position];
}

QString QSyntaxFormats::formatName(int position)
{
    if (position < 0 || position >= FormatCount)
        return QString();
    return QString::fromLatin1(formatNames[position]);
}
