#include "editor/qeditorextraarea.h"

#include "editor/qtexteditor.h"

#include <QCoreApplication>
#include <QWheelEvent>

QEditorExtraArea::QEditorExtraArea(QTextEditor *editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
}

QSize QEditorExtraArea::sizeHint() const
{
    return QSize(m_editor->extraAreaWidth(), 0);
}

void QEditorExtraArea::paintEvent(QPaintEvent *event)
{
    m_editor->extraAreaPaintEvent(event);
}

void QEditorExtraArea::mousePressEvent(QMouseEvent *event)
{
    m_editor->extraAreaMouseEvent(event);
}

void QEditorExtraArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_editor->extraAreaMouseEvent(event);
}

void QEditorExtraArea::mouseMoveEvent(QMouseEvent *event)
{
    m_editor->extraAreaMouseEvent(event);
}

void QEditorExtraArea::leaveEvent(QEvent *event)
{
    m_editor->extraAreaLeaveEvent(event);
}

void QEditorExtraArea::wheelEvent(QWheelEvent *event)
{
    // The wheel over the margin scrolls the text.
    QCoreApplication::sendEvent(m_editor->viewport(), event);
}
