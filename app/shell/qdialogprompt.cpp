#include "shell/qdialogprompt.h"

#include "shell/qprogress.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// A box asked while another modal dialog is open (the progress of a save)
// belongs to that dialog, so that it stands above it and is never hidden.
QWidget *topParent(QWidget *fallback)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : fallback;
}

} // namespace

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
    const QProgress::QuestionOpen open;
    const auto answer = QMessageBox::question(topParent(m_parent), title, text,
                                              QMessageBox::StandardButtons(int(buttons)),
                                              QMessageBox::StandardButton(defaultButton));
    return Button(int(answer));
}

void QDialogPrompt::information(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    QMessageBox::information(topParent(m_parent), title, text);
}

void QDialogPrompt::warning(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    QMessageBox::warning(topParent(m_parent), title, text);
}

void QDialogPrompt::critical(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    QMessageBox::critical(topParent(m_parent), title, text);
}

QString QDialogPrompt::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    const QProgress::QuestionOpen open;
    return QFileDialog::getOpenFileName(topParent(m_parent), title, folder, filter);
}

QString QDialogPrompt::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    const QProgress::QuestionOpen open;
    return QFileDialog::getSaveFileName(topParent(m_parent), title, folder, filter);
}
