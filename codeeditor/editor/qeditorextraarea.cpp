#include "editor/qeditorextraarea.h"

#include "editor/qtexteditor.h"

#include <QApplication>
#include <QWheelEvent>

QEditorExtraArea::QEditorExtraArea(QTextEditor *editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    // The numbers are drawn in the application's font, not the editor's:
    // set here, the editor's font does not pass on to the margin.
    QFont own = QApplication::font(this);
    own.setResolveMask(QFont::AllPropertiesResolved);
    setFont(own);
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
