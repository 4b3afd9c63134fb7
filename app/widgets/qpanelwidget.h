#ifndef QPANELWIDGET_H
#define QPANELWIDGET_H

#include <QWidget>

// The frame of the editor and side-editor panels: a bold, centred title in a
// band at the top; otherwise a plain container the style sheet may paint.
class QPanelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QPanelWidget(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    int titleTop() const { return m_titleTop; }
    int titleHeight() const { return m_titleHeight; }
    // Where the title band lies; takes effect at the next repaint.
    void setTitleRect(int top, int height);

public slots:
    void setTitle(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    int m_titleTop = 0;
    int m_titleHeight = 0;
};

#endif // QPANELWIDGET_H
