/*
 * Answers the model's questions when no dialogs are installed, and provides the quiet mode for
 * scripts. Callers get their prompt from instance, which picks the quiet prompt while a scope is
 * open and otherwise the installed prompt or the default. The quiet prompt diverts alarms to a
 * notice or the log, and forwards questions and file dialogs unless the loop gate gives a reason
 * not to. The installed prompt, the gate, the scope depth and the notice are file-level state that
 * every caller shares.
 */
#include "core/quserprompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

namespace {
QUserPrompt defaultPrompt;
QUserPrompt *currentPrompt = nullptr;

QUserPrompt::LoopGate loopGate = nullptr;

// Passes over the quiet prompt, unlike instance, so that the quiet prompt can forward to the
// result without calling itself.
QUserPrompt *promptInForce()
{
    return currentPrompt ? currentPrompt : &defaultPrompt;
}

// Passes questions and file dialogs on; alarms go to the log only.
class QuietPrompt : public QUserPrompt
{
public:
    Button question(const QString &title, const QString &text, Buttons buttons, Button defaultButton) override
    {
        if (unaskable(title))
            return defaultButton;
        return promptInForce()->question(title, text, buttons, defaultButton);
    }
    void information(const QString &title, const QString &text) override
    {
        // The qualified name runs the base version, which logs; an unqualified call would come
        // back here without end.
        notice ? notice(title, text) : QUserPrompt::information(title, text);
    }
    void warning(const QString &title, const QString &text) override
    {
        notice ? notice(title, text) : QUserPrompt::warning(title, text);
    }
    void critical(const QString &title, const QString &text) override
    {
        notice ? notice(title, text) : QUserPrompt::critical(title, text);
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        if (unaskable(title))
            return QString();
        return promptInForce()->openFileName(title, folder, filter);
    }
    QString askSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            QString *chosenFilter) override
    {
        // The prompt asked gives the name its extension.
        chosenFilter->clear();
        if (unaskable(title))
            return QString();
        // The outer saveFileName then finds an empty filter, which names no extension, and returns
        // this path unchanged.
        return promptInForce()->saveFileName(title, folder, filter);
    }

    // Whether the box titled title may not open here: its event loop would
    // run where none may. Said as an alarm instead.
    bool unaskable(const QString &title)
    {
        // The gate is asked afresh for each box, because its answer depends on what is running at
        // that moment.
        const char *why = loopGate ? loopGate() : nullptr;
        if (!why)
            return false;
        warning(title, QCoreApplication::translate("QUserPrompt", "Not asked: no event loop runs while Qt %1.")
                           .arg(QLatin1String(why)));
        return true;
    }

    // The number of open scopes; quiet mode lasts until it is back to zero.
    int depth = 0;
    // Empty means that alarms go to the log.
    std::function<void(const QString &, const QString &)> notice;
};

QuietPrompt quietPrompt;
}

QUserPrompt::~QUserPrompt() = default;

QUserPrompt::Button QUserPrompt::question(const QString &title, const QString &text,
                                          Buttons buttons, Button defaultButton)
{
    Q_UNUSED(buttons)
    qInfo().noquote() << "[question]" << title << "-" << text;
    return defaultButton;
}

void QUserPrompt::information(const QString &title, const QString &text)
{
    qInfo().noquote() << "[information]" << title << "-" << text;
}

void QUserPrompt::warning(const QString &title, const QString &text)
{
    qWarning().noquote() << "[warning]" << title << "-" << text;
}

void QUserPrompt::critical(const QString &title, const QString &text)
{
    qCritical().noquote() << "[critical]" << title << "-" << text;
}

QString QUserPrompt::openFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QString QUserPrompt::askSaveFileName(const QString &, const QString &, const QString &, QString *)
{
    return QString();
}

QString QUserPrompt::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    // Preset to the first filter, so an implementation that leaves it alone still gets that
    // filter's extension.
    QString chosen = filter.section(QStringLiteral(";;"), 0, 0);
    const QString path = askSaveFileName(title, folder, filter, &chosen);
    return withFilterExtension(path, chosen);
}

// For "Images (*.pcx *.png);;All (*)" the first section is "Images (*.pcx *.png)", the parentheses
// give "*.pcx *.png", and the first pattern yields "pcx".
QString QUserPrompt::filterExtension(const QString &filter)
{
    // "Name (patterns)" or the patterns alone, as the toolkit's dialogs read them.
    static const QRegularExpression named(QStringLiteral("^[^(]*\\(([^)]*)\\)\\s*$"));
    QString patterns = filter.section(QStringLiteral(";;"), 0, 0).trimmed();
    const QRegularExpressionMatch match = named.match(patterns);
    if (match.hasMatch())
        patterns = match.captured(1);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList list = patterns.split(spaces, Qt::SkipEmptyParts);
    if (list.isEmpty())
        return QString();
    // Only a plain "*.ext" names one; "*", "*.*" and "name*.t?t" do not.
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([^*?\\[\\]/\\\\]+)$"));
    const QRegularExpressionMatch ext = plain.match(list.first());
    if (!ext.hasMatch() || ext.captured(1).endsWith(QLatin1Char('.')))
        return QString();
    return ext.captured(1);
}

QString QUserPrompt::withFilterExtension(const QString &path, const QString &filter)
{
    if (path.isEmpty())
        return path;
    const QString extension = filterExtension(filter);
    if (extension.isEmpty())
        return path;
    // Only the file name counts: a folder may have dots of its own.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1, so mid(0) takes the whole path and left(0) further down
    // adds no folder.
    const QString name = path.mid(slash + 1);
    if (!name.endsWith(QLatin1Char('.')) && name.contains(QLatin1Char('.')))
        return path; // its own extension, or a name begun with a dot
    // Dots at the end name no extension, as on the desktop.
    QString stem = name;
    while (stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    if (stem.isEmpty())
        return path;
    // "hero.txt." arrives here as "hero.txt" and keeps that extension, while "hero.." has become
    // "hero" and goes on to get the filter's.
    if (stem.contains(QLatin1Char('.')))
        return path.left(slash + 1) + stem;
    return path.left(slash + 1) + stem + QLatin1Char('.') + extension;
}

QUserPrompt *QUserPrompt::instance()
{
    return quietPrompt.depth > 0 ? &quietPrompt : promptInForce();
}

void QUserPrompt::setInstance(QUserPrompt *prompt)
{
    // Only the pointer is kept, so the prompt must stay alive until another one or null is
    // installed.
    currentPrompt = prompt;
}

void QUserPrompt::setLoopGate(LoopGate gate)
{
    loopGate = gate;
}

bool QUserPrompt::quiet()
{
    return quietPrompt.depth > 0;
}

QQuietPrompt::QQuietPrompt()
    : m_outer(quietPrompt.notice)
{
    ++quietPrompt.depth;
}

QQuietPrompt::QQuietPrompt(std::function<void(const QString &, const QString &)> notice)
    : m_outer(quietPrompt.notice)
{
    // The member initialiser has already saved the outer notice. An empty function given here
    // sends alarms to the log, even inside a scope that has a notice.
    quietPrompt.notice = std::move(notice);
    ++quietPrompt.depth;
}

// Puts back the notice found at the start, so nested scopes must end in the reverse order of their
// opening.
QQuietPrompt::~QQuietPrompt()
{
    --quietPrompt.depth;
    quietPrompt.notice = m_outer;
}
