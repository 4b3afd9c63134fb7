#include "core/quserprompt.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
QUserPrompt defaultPrompt;
QUserPrompt *currentPrompt = nullptr;

QUserPrompt::LoopGate loopGate = nullptr;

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
    QString saveFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        if (unaskable(title))
            return QString();
        return promptInForce()->saveFileName(title, folder, filter);
    }

    // Whether the box titled title may not open here: its event loop would
    // run where none may. Said as an alarm instead.
    bool unaskable(const QString &title)
    {
        const char *why = loopGate ? loopGate() : nullptr;
        if (!why)
            return false;
        warning(title, QCoreApplication::translate("QUserPrompt", "Not asked: no event loop runs while Qt %1.")
                           .arg(QLatin1String(why)));
        return true;
    }

    int depth = 0;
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

QString QUserPrompt::saveFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QUserPrompt *QUserPrompt::instance()
{
    return quietPrompt.depth > 0 ? &quietPrompt : promptInForce();
}

void QUserPrompt::setInstance(QUserPrompt *prompt)
{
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
    quietPrompt.notice = std::move(notice);
    ++quietPrompt.depth;
}

QQuietPrompt::~QQuietPrompt()
{
    --quietPrompt.depth;
    quietPrompt.notice = m_outer;
}
