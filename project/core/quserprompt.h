#ifndef QUSERPROMPT_H
#define QUSERPROMPT_H

#include <QString>
#include <QFlags>

#include <functional>

// The one way the model talks to the person using the program: questions,
// alarms and file names. The application installs an implementation built on
// message boxes and file dialogs; tests install one that answers from a script.
// Without either, the default answers as a user who presses the default button
// and chooses no file, so the model never blocks on a dialog.
class QUserPrompt
{
public:
    // Same values as the toolkit's standard buttons, so the application can
    // pass them straight through.
    enum Button {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~QUserPrompt();

    // A question box; returns the button chosen.
    virtual Button question(const QString &title, const QString &text,
                            Buttons buttons = Buttons(Yes | No), Button defaultButton = No);
    virtual void information(const QString &title, const QString &text);
    virtual void warning(const QString &title, const QString &text);
    virtual void critical(const QString &title, const QString &text);

    // File dialogs; an empty result means cancelled. filter is a dialog's
    // list of filters, separated by ";;".
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter);
    // Every save dialog of the program: asks through askSaveFileName, and a
    // name given without an extension gets the one the chosen filter names
    // (see withFilterExtension), as desktop dialogs do.
    QString saveFileName(const QString &title, const QString &folder, const QString &filter);

    // path with the extension filter names (its first pattern, "*.ext")
    // when its file name has none: "hero" and "hero." become "hero.def".
    // A name with an extension of its own ("hero.txt", also "hero.txt.",
    // which loses its dot), one begun with a dot, one of dots alone and an
    // empty path are kept; so is any path when the filter names no
    // extension ("*", "*.*", none). Only the name after the last "/"
    // counts. filter is one filter ("Definitions (*.def)") or patterns
    // alone; of a list separated by ";;", the first counts.
    static QString withFilterExtension(const QString &path, const QString &filter);
    // The extension (without dot) filter's first pattern "*.ext" names;
    // empty when it names none.
    static QString filterExtension(const QString &filter);

    // The prompt in force; never null.
    static QUserPrompt *instance();
    // Installs a prompt (not owned); null restores the default.
    static void setInstance(QUserPrompt *prompt);
    // Whether a QQuietPrompt scope is open (a script's operation): false
    // when the person using the program sees the alarms.
    static bool quiet();

    // Names why no event loop may run now (Qt is deleting an object or
    // painting while a handler runs); null when one may. A script's
    // operation (inside a QQuietPrompt scope) is then asked nothing: each
    // question gets its default button and each file dialog no name, and
    // the scope's notice hears what was not asked.
    using LoopGate = const char *(*)();
    // Installed once by the layer that knows such places; null (the
    // default) lets every question through.
    static void setLoopGate(LoopGate gate);

protected:
    // A save dialog's answer as given (empty: cancelled). chosenFilter comes
    // in as filter's first and goes out as the filter the answer was given
    // under; empty there adds no extension (a prompt that passed the
    // question on to another, which added it already).
    virtual QString askSaveFileName(const QString &title, const QString &folder, const QString &filter,
                                    QString *chosenFilter);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QUserPrompt::Buttons)

// While one lives, the model's alarms (information, warning, critical) are
// held back from the person: a script's operation that fails gives false to
// the script instead of a box in the middle of its run. Questions and file
// dialogs still reach the prompt in force. Scopes nest.
class QQuietPrompt
{
public:
    QQuietPrompt();
    // The alarms held back go to notice (title, text) instead of the log,
    // until a scope with a notice of its own opens inside it (plain scopes
    // inside it keep sending there).
    explicit QQuietPrompt(std::function<void(const QString &, const QString &)> notice);
    ~QQuietPrompt();
    QQuietPrompt(const QQuietPrompt &) = delete;
    QQuietPrompt &operator=(const QQuietPrompt &) = delete;

private:
    std::function<void(const QString &, const QString &)> m_outer;
};

#endif // QUSERPROMPT_H
