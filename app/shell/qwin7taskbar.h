#ifndef QWIN7TASKBAR_H
#define QWIN7TASKBAR_H

#include <QIcon>
#include <QObject>
#include <QPixmap>

class QWidget;

// Progress on the taskbar button and one taskbar entry per project tab. Only
// the Windows shell offers these; elsewhere every operation does nothing, and
// the callers (tabs, progress dialog) stay the same on every platform.
class QWin7Taskbar : public QObject
{
    Q_OBJECT
public:
    explicit QWin7Taskbar(QWidget *mainWindow);

    // Registers for the shell's "taskbar button created" message.
    void init();
    // Offers a native message; true when it was the taskbar's and is handled.
    bool nativeEvent(const QByteArray &eventType, void *message);

    void setProgress(int value, int maximum);
    // 0: no progress.
    void setProgressState(int state);
    void addTab(const QString &title, const QIcon &icon, const QPixmap &image);
    void updateTab(int index, const QString &title, const QIcon &icon, const QPixmap &image);
    void setActiveTab(int index);
    void moveTab(int from, int to);
    void removeTab(int index);
    // The entries made so far (none without the shell's interface).
    int tabCount() const { return 0; }

signals:
    void onInitialize();
    void onTabClick(int index);
    void onTabClose(int index);
    void onTabHover(int index);
    QPixmap getTabImage(int index, QSize size, bool live);

private:
    QWidget *m_mainWindow;
};

#endif // QWIN7TASKBAR_H
