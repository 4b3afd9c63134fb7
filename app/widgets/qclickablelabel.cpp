/*
 * Hands each press to the base label first, then emits clicked().
 */
#include "widgets/qclickablelabel.h"

QClickableLabel::QClickableLabel(QWidget *parent)
    : QTextPictureLabel(parent)
{
}

void QClickableLabel::mousePressEvent(QMouseEvent *event)
{
    QTextPictureLabel::mousePressEvent(event);
    emit clicked();
}
