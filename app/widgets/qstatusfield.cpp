#include "widgets/qstatusfield.h"

#include "widgets/qclickablelabel.h"

QStatusField::QStatusField(QWidget *parent)
    : QWidget(parent)
    , m_label(new QClickableLabel(this))
{
    // The label draws the bar's own ground under its text: a new text then
    // repaints the label alone, not the bar and the window beneath it.
    m_label->setAutoFillBackground(true);
}

QSize QStatusField::sizeHint() const
{
    return m_label->sizeHint();
}

QSize QStatusField::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

void QStatusField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
}
