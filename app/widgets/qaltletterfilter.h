#ifndef QALTLETTERFILTER_H
#define QALTLETTERFILTER_H

#include <QObject>

class QKeyEvent;

// Keeps Alt with a letter (or any other printable key) from being typed into
// a text: the code editor, line edits, spin boxes and editable combo boxes.
// Alt with a letter is a mnemonic on the desktops the program runs on; one
// that no menu or button takes must not land in the user's text as the bare
// letter. Installed on the application, it sees every widget's keys; keys
// the shortcuts took never reach it.
class QAltLetterFilter : public QObject
{
    Q_OBJECT
public:
    explicit QAltLetterFilter(QObject *parent = nullptr);

    // Whether the key press would type a character with Alt held. False for
    // AltGr, which some systems report as Ctrl+Alt, and on macOS, where
    // Option composes the letters of many languages.
    static bool typesWithAlt(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // QALTLETTERFILTER_H
