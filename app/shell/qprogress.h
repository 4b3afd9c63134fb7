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

    // Marks a question put to the user (a message box, a file dialog) for its
    // lifetime. Meanwhile no progress box shows itself: being modal and newer,
    // it would take the input from the question and could cover it, leaving
    // nothing to click. Nor does one go away while a question it owns is
    // open, which would take the question with it. Both wait until the last
    // question is answered.
    class QuestionOpen
    {
    public:
        QuestionOpen();
        ~QuestionOpen();
        QuestionOpen(const QuestionOpen &) = delete;
        QuestionOpen &operator=(const QuestionOpen &) = delete;
    };

    void setVisible(bool visible) override;

public slots:
    void onProgress(uint done, uint total, bool &goOn);
    // A box without a cancel button stays: a save cannot be stopped halfway.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static void settleAfterQuestions();

    QWin7Taskbar *m_taskbar;
    bool m_cancellable;
    // What was asked of the box while a question was open: -1 nothing, 0 hide, 1 show.
    int m_waiting = -1;
};

#endif // QPROGRESS_H
