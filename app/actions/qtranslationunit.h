#ifndef QTRANSLATIONUNIT_H
#define QTRANSLATIONUNIT_H

#include <QObject>

class QMenu;

// The one numbered table of command texts (captions, tooltips) of the whole
// program. Its only role as an object is to be the translation context
// "QTranslationUnit", so every text is translated when it is asked for.
class QTranslationUnit : public QObject
{
    Q_OBJECT
public:
    // Number of rows; ids from here on have no texts (414 marks "no caption").
    static constexpr uint Count = 413;

    explicit QTranslationUnit(QObject *parent = nullptr);

    // The translated caption; empty for an id outside the table.
    QString actionText(uint id) const;
    // The translated tooltip; the caption where the row has none of its own.
    QString actionToolTip(uint id) const;
    // Always empty: no row has a what's-this text.
    QString actionWhatsThis(uint id) const;
    // Titles a menu from a row: title, tooltip, status tip and what's-this.
    void translateMenu(QMenu *menu, uint id) const;
};

#endif // QTRANSLATIONUNIT_H
