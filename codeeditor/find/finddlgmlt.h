#ifndef FINDDLGMLT_H
#define FINDDLGMLT_H

#include "framework/qquickfindoption.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// The modeless multi-line find and replace dialog. Like the quick find bar
// it only emits requests (case sensitivity and direction), which the
// controller hands to the current editor.
class FindDlgMlt : public QDialog
{
    Q_OBJECT
public:
    explicit FindDlgMlt(QWidget *parent = nullptr);

    void retranslate();
    QPlainTextEdit *findText() const { return m_findTxt; }
    QPlainTextEdit *replaceText() const { return m_replaceTxt; }
    QCheckBox *caseBox() const { return m_case; }

signals:
    void find(const QString &text, const QQuickFindOptions &options);
    void replace(const QString &text, const QString &replacement, const QQuickFindOptions &options, bool all);

public slots:
    void on_pushButton_4_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_clicked();

private:
    QQuickFindOptions options(bool backward) const;
    void afterRequest();

    QGroupBox *m_findGroup = nullptr;
    QGroupBox *m_replaceGroup = nullptr;
    QPlainTextEdit *m_findTxt = nullptr;
    QPlainTextEdit *m_replaceTxt = nullptr;
    QCheckBox *m_case = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_findPrev = nullptr;
    QPushButton *m_replacePrev = nullptr;
    QPushButton *m_replaceNext = nullptr;
    QPushButton *m_replaceAll = nullptr;
};

#endif // FINDDLGMLT_H
