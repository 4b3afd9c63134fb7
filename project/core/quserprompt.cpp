#include "core/quserprompt.h"

#include <QDebug>

namespace {
QUserPrompt defaultPrompt;
QUserPrompt *currentPrompt = nullptr;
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
    return currentPrompt ? currentPrompt : &defaultPrompt;
}

void QUserPrompt::setInstance(QUserPrompt *prompt)
{
    currentPrompt = prompt;
}
