#ifndef QDIALOGPROMPT_H
#define QDIALOGPROMPT_H

#include "core/quserprompt.h"

#include <QPointer>

class QWidget;

// The model's questions and alarms as the program's own message boxes and
// file dialogs, parented to the main window. Installs itself for its
// lifetime.
class QDialogPrompt : public QUserPrompt
{
public:
    QDialogPrompt();
    ~QDialogPrompt() override;

    // The window the boxes belong to; null: none.
    void setParentWidget(QWidget *parent);

    Button question(const QString &title, const QString &text, Buttons buttons,
                    Button defaultButton) override;
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void critical(const QString &title, const QString &text) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;

protected:
    QString askSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            QString *chosenFilter) override;

private:
    QPointer<QWidget> m_parent;
};

#endif // QDIALOGPROMPT_H
