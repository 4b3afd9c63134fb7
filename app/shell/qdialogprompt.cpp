#include "shell/qdialogprompt.h"

#include "shell/qprogress.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A box asked while another modal dialog is open (the progress of a save)
// belongs to that dialog, so that it stands above it and is never hidden.
QWidget *topParent(QWidget *fallback)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : fallback;
}

// A box shows its text as plain text: a text may carry what a file or a
// script wrote (a name, a script's error message), and laid out as rich
// text its markup would have Qt read the files its pictures name.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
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
    const auto answer = showBox(QMessageBox::Question, topParent(m_parent), title, text,
                                QMessageBox::StandardButtons(int(buttons)), QMessageBox::StandardButton(defaultButton));
    return Button(int(answer));
}

void QDialogPrompt::information(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    showBox(QMessageBox::Information, topParent(m_parent), title, text, QMessageBox::Ok);
}

void QDialogPrompt::warning(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    showBox(QMessageBox::Warning, topParent(m_parent), title, text, QMessageBox::Ok);
}

void QDialogPrompt::critical(const QString &title, const QString &text)
{
    const QProgress::QuestionOpen open;
    showBox(QMessageBox::Critical, topParent(m_parent), title, text, QMessageBox::Ok);
}

QString QDialogPrompt::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    const QProgress::QuestionOpen open;
    return QFileDialog::getOpenFileName(topParent(m_parent), title, folder, filter);
}

QString QDialogPrompt::askSaveFileName(const QString &title, const QString &folder, const QString &filter,
                                       QString *chosenFilter)
{
    const QProgress::QuestionOpen open;
    QFileDialog dialog(topParent(m_parent), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the chosen filter's extension itself, so that what it
    // asks before replacing a file is asked of the name that is written.
    dialog.setDefaultSuffix(filterExtension(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(filterExtension(chosen)); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString path = dialog.selectedFiles().value(0);
    *chosenFilter = dialog.selectedNameFilter();
    // A name ending in a dot takes the extension only now: the dialog asked
    // nothing about the file of that name.
    const QString named = withFilterExtension(path, *chosenFilter);
    if (named != path && QFileInfo::exists(named)
        && showBox(QMessageBox::Warning, topParent(m_parent), title,
                   QCoreApplication::translate("QDialogPrompt", "%1 already exists.\nDo you want to replace it?")
                       .arg(QFileInfo(named).fileName()),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return QString();
    return path;
}
