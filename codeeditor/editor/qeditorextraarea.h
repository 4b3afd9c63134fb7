#ifndef QEDITOREXTRAAREA_H
#define QEDITOREXTRAAREA_H

#include <QWidget>

class QTextEditor;

// The margin at the left of a code editor: line numbers and the fold column.
// It paints and handles the mouse through its editor.
class QEditorExtraArea : public QWidget
{
    Q_OBJECT
public:
    explicit QEditorExtraArea(QTextEditor *editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QTextEditor *m_editor;
};

#endif // QEDITOREXTRAAREA_H
