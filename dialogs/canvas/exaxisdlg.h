#ifndef EXAXISDLG_H
#define EXAXISDLG_H

#include <QDialog>
#include <QPoint>

class QSpinBox;

// The floating "Extra cross" window: two fields with the position of the
// canvas's extra cross. Edits by the user are reported as a point; an update
// from outside (setAxis) is shown without being reported back.
class ExAxisDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExAxisDlg(QWidget *parent = nullptr);

    // Shows the point (clamped to the fields' -30000..30000) without emitting.
    void setAxis(QPoint axis);
    // As setAxis, then shows the window.
    void showAxis(QPoint axis);
    QPoint axis() const;
    void retranslate();

signals:
    void axisChanged(QPoint axis);
    void axisClose();

private slots:
    void valueChanged(int);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSpinBox *m_x;
    QSpinBox *m_y;
    bool m_emit = true;
};

#endif // EXAXISDLG_H
