#ifndef ANSWERDIALOG_H
#define ANSWERDIALOG_H

#include <QApplication>
#include <QDialog>
#include <QTimer>

// Runs fill on the modal dialog shown next, then accepts it; nothing when
// that dialog is not a D.
template <typename D, typename F>
void answerDialog(F fill)
{
    QTimer::singleShot(0, [fill]() {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            fill(dialog);
            dialog->accept();
        }
    });
}

#endif // ANSWERDIALOG_H
