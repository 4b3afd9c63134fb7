#ifndef QSTATUSFIELD_H
#define QSTATUSFIELD_H

#include <QWidget>

class QClickableLabel;

// A field of the status bar: a clickable label inside a holder of its own
// that it always fills. A label placed in the bar itself tells the bar's
// layout of every new text, and the bar then repaints all its fields and has
// the whole window laid out again; in the holder, a new text repaints the
// label alone. The holder's size follows the bar's layout, never the text.
class QStatusField : public QWidget
{
    Q_OBJECT
public:
    explicit QStatusField(QWidget *parent = nullptr);

    QClickableLabel *label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QClickableLabel *m_label;
};

#endif // QSTATUSFIELD_H
