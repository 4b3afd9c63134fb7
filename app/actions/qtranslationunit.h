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

    // The translated caption as text, for titles, labels, buttons, filters
    // and tooltips: without the mnemonic mark its menu entry carries; empty
    // for an id outside the table.
    QString actionText(uint id) const;
    // The translated caption as a menu entry or menu title, with its
    // mnemonic marked by '&' (the mark is part of the text translators get,
    // so each language chooses its own); empty for an id outside the table.
    QString actionMenuText(uint id) const;
    // text without its mnemonic mark: a single '&' goes, "&&" becomes '&',
    // and a mark in parentheses at the end ("(&F)", as some languages write
    // it) goes with the parentheses.
    static QString withoutMnemonic(const QString &text);
    // The translated tooltip; the caption where the row has none of its own.
    QString actionToolTip(uint id) const;
    // Always empty: no row has a what's-this text.
    QString actionWhatsThis(uint id) const;
    // Titles a menu from a row: title (with its mnemonic), tooltip, status
    // tip and what's-this.
    void translateMenu(QMenu *menu, uint id) const;
};

#endif // QTRANSLATIONUNIT_H
