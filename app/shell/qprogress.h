#ifndef QPROGRESS_H
#define QPROGRESS_H

#include <QProgressDialog>

class QWin7Taskbar;

// The one progress dialog of long operations, fed by the protocol
// progress(done, total, goOn): the first step (done 0) shows it, every step
// keeps the window alive, and after Cancel the emitter reads goOn false.
// Connect the emitter directly (same thread) so the flag reaches it.
class QProgress : public QProgressDialog
{
    Q_OBJECT
public:
    // Without `cancellable` there is no cancel button. taskbar may be null.
    QProgress(QWidget *parent, bool cancellable, const QString &title, QWin7Taskbar *taskbar);
    ~QProgress() override;

    void setRange(int minimum, int maximum);
    // False once the user has cancelled.
    bool setProgress(int value);

public slots:
    void onProgress(uint done, uint total, bool &goOn);

private:
    QWin7Taskbar *m_taskbar;
};

#endif // QPROGRESS_H
