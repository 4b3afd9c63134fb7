#ifndef QCLICKABLELABEL_H
#define QCLICKABLELABEL_H

#include "widgets/qtextpicturelabel.h"

// A label that reports a mouse press, for the status bar's fields; it keeps
// the pictures of the texts it shows (a field that fills its own ground
// then repaints by copying one).
class QClickableLabel : public QTextPictureLabel
{
    Q_OBJECT
public:
    explicit QClickableLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#endif // QCLICKABLELABEL_H
