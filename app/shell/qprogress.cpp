#include "shell/qprogress.h"

#include "shell/qwin7taskbar.h"

#include <QCoreApplication>

QProgress::QProgress(QWidget *parent, bool cancellable, const QString &title, QWin7Taskbar *taskbar)
    : QProgressDialog(parent)
    , m_taskbar(taskbar)
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    if (!cancellable)
        setCancelButton(nullptr);
}

QProgress::~QProgress()
{
    if (m_taskbar)
        m_taskbar->setProgressState(0);
}

void QProgress::setRange(int minimum, int maximum)
{
    QProgressDialog::setRange(minimum, maximum);
}

bool QProgress::setProgress(int value)
{
    setValue(value);
    if (m_taskbar)
        m_taskbar->setProgress(value, maximum());
    return !wasCanceled();
}

void QProgress::onProgress(uint done, uint total, bool &goOn)
{
    if (done == 0) {
        // A new run on the same dialog starts afresh, shown at once.
        QProgressDialog::setRange(0, int(qMin<uint>(total, INT_MAX)));
        show();
    }
    setValue(int(qMin<uint>(done, uint(maximum()))));
    if (m_taskbar)
        m_taskbar->setProgress(int(done), maximum());
    goOn = !wasCanceled();
    QCoreApplication::processEvents();
}
