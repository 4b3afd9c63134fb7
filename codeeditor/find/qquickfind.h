#ifndef QQUICKFIND_H
#define QQUICKFIND_H

#include "framework/qquickfindoption.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

// The one-line find and replace bar. It searches nothing itself: it emits
// the request with all four options, and the controller hands it to the
// current editor. The option buttons are kept in the settings.
class QQuickFind : public QWidget
{
    Q_OBJECT
public:
    explicit QQuickFind(QWidget *parent = nullptr);
    ~QQuickFind() override;

    void retranslate();
    void updateIcons();
    void focusFind();

    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QToolButton *optionButton(QQuickFindOption option) const { return m_options[option]; }
    QQuickFindOptions options() const;

signals:
    void doFind(const QString &text, const QQuickFindOptions &options);
    void doReplace(const QString &text, const QString &replacement, const QQuickFindOptions &options, bool all);

public slots:
    void find();
    void replace();
    void replaceAll();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_options[4] = {};
    QLineEdit *m_find = nullptr;
    QPushButton *m_findButton = nullptr;
    QLineEdit *m_replace = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QToolButton *m_close = nullptr;
};

#endif // QQUICKFIND_H
