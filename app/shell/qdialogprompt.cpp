#include "shell/qdialogprompt.h"

#include <QFileDialog>
#include <QMessageBox>

QDialogPrompt::QDialogPrompt()
{
    QUserPrompt::setInstance(this);
}

QDialogPrompt::~QDialogPrompt()
{
    if (QUserPrompt::instance() == this)
        QUserPrompt::setInstance(nullptr);
}

void QDialogPrompt::setParentWidget(QWidget *parent)
{
    m_parent = parent;
}

QUserPrompt::Button QDialogPrompt::question(const QString &title, const QString &text,
                                            Buttons buttons, Button defaultButton)
{
    const auto answer = QMessageBox::question(m_parent, title, text,
                                              QMessageBox::StandardButtons(int(buttons)),
                                              QMessageBox::StandardButton(defaultButton));
    return Button(int(answer));
}

void QDialogPrompt::information(const QString &title, const QString &text)
{
    QMessageBox::information(m_parent, title, text);
}

void QDialogPrompt::warning(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text);
}

void QDialogPrompt::critical(const QString &title, const QString &text)
{
    QMessageBox::critical(m_parent, title, text);
}

QString QDialogPrompt::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QDialogPrompt::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, title, folder, filter);
}
