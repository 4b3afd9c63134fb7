#include "actions/qtranslationunit.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>

namespace {

enum TipKind {
    Own,      // the row's own tooltip text
    Caption,  // the caption of the id in tipRef
    OtherTip  // the tooltip of the id in tipRef
};

struct Row {
    int captionOf;       // -1: own caption; else the row whose caption this shows
    const char *caption; // null for a row that shows another row's caption
    TipKind tipKind;
    int tipRef;
    const char *tooltip;
};

// Rows whose caption belongs to another row share one translation entry;
// the texts stay exactly as written, odd spellings included, because
// language files key on them.
const Row rows[QTranslationUnit::Count] = {
#include "actions/qtranslationunit_rows.inc"
};

QString tr(const char *text)
{
    return QCoreApplication::translate("QTranslationUnit", text);
}

} // namespace

QTranslationUnit::QTranslationUnit(QObject *parent)
    : QObject(parent)
{
}

QString QTranslationUnit::actionText(uint id) const
{
    return withoutMnemonic(actionMenuText(id));
}

QString QTranslationUnit::withoutMnemonic(const QString &text)
{
    QString plain = text;
    static const QRegularExpression trailing(QStringLiteral("\\s*\\(&[^&]\\)(\\.\\.\\.)?$"));
    const QRegularExpressionMatch m = trailing.match(plain);
    if (m.hasMatch())
        plain.replace(m.capturedStart(), m.capturedLength(), m.captured(1));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain.at(i) == QLatin1Char('&'))
            plain.remove(i, 1); // the next character stays, a second '&' as text
    }
    return plain;
}

QString QTranslationUnit::actionMenuText(uint id) const
{
    if (id >= Count)
        return QString();
    const Row &row = rows[id];
    if (row.captionOf >= 0)
        return tr(rows[row.captionOf].caption);
    return tr(row.caption);
}

QString QTranslationUnit::actionToolTip(uint id) const
{
    if (id >= Count)
        return actionText(id);
    const Row &row = rows[id];
    switch (row.tipKind) {
    case Own:
        return tr(row.tooltip);
    case OtherTip:
        return actionToolTip(uint(row.tipRef));
    case Caption:
        break;
    }
    return actionText(uint(row.tipRef));
}

QString QTranslationUnit::actionWhatsThis(uint) const
{
    return QString();
}

void QTranslationUnit::translateMenu(QMenu *menu, uint id) const
{
    if (!menu)
        return;
    menu->setTitle(actionMenuText(id));
    menu->setToolTip(actionToolTip(id));
    menu->setStatusTip(menu->toolTip());
    menu->setWhatsThis(actionWhatsThis(id));
}
