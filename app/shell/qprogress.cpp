#include "shell/qprogress.h"

#include "shell/qwin7taskbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QList>

#include <limits>

namespace {

int openQuestions = 0;

QList<QProgress *> &liveBoxes()
{
    static QList<QProgress *> boxes;
    return boxes;
}

} // namespace

QProgress::QProgress(QWidget *parent, bool cancellable, const QString &title, QWin7Taskbar *taskbar)
    : QProgressDialog(parent)
    , m_taskbar(taskbar)
    , m_cancellable(cancellable)
{
    liveBoxes().append(this);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    if (!cancellable)
        setCancelButton(nullptr);
    // Shown by the first step only: the toolkit's own timer, started with
    // the box, would otherwise put it up after four seconds over a question
    // the operation is still asking, and, being modal, block that question.
    // The timer is restarted (far off) only at the range's minimum.
    QProgressDialog::setValue(minimum());
    setMinimumDuration(std::numeric_limits<int>::max());
}

QProgress::~QProgress()
{
    liveBoxes().removeOne(this);
    if (m_taskbar)
        m_taskbar->setProgressState(0);
}

void QProgress::setRange(int minimum, int maximum)
{
    QProgressDialog::setRange(minimum, maximum);
    // A caller that drives the box itself asks no questions meanwhile: the
    // toolkit shows it once the work takes a while.
    setMinimumDuration(4000);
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

void QProgress::setVisible(bool visible)
{
    if (openQuestions > 0 && visible != isVisible()) {
        m_waiting = visible ? 1 : 0;
        return;
    }
    m_waiting = -1;
    QProgressDialog::setVisible(visible);
}

void QProgress::reject()
{
    if (m_cancellable)
        QProgressDialog::reject();
}

void QProgress::closeEvent(QCloseEvent *event)
{
    if (m_cancellable)
        QProgressDialog::closeEvent(event);
    else
        event->ignore();
}

void QProgress::settleAfterQuestions()
{
    const QList<QProgress *> boxes = liveBoxes();
    for (QProgress *box : boxes) {
        const int waiting = box->m_waiting;
        box->m_waiting = -1;
        if (waiting >= 0)
            box->QProgressDialog::setVisible(waiting == 1);
    }
}

QProgress::QuestionOpen::QuestionOpen()
{
    ++openQuestions;
}

QProgress::QuestionOpen::~QuestionOpen()
{
    if (--openQuestions == 0)
        settleAfterQuestions();
}
