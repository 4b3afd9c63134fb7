#ifndef QTEXTPICTURELABEL_H
#define QTEXTPICTURELABEL_H

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QStyle;

// A label whose text changes often among a few texts (a frame's position
// during playback, a status field). A label lays out, shapes and draws its
// text anew on every paint, which costs far more than the field's pixels;
// this one keeps the picture of each text it has drawn and copies it. Only
// a label that fills its own ground with a plain colour is pictured (the
// picture then covers every pixel exactly as the label would); a style
// sheet, rich text, a frame, a margin, an indent, word wrap, a buddy or
// selectable text paint as any label.
class QTextPictureLabel : public QLabel
{
    Q_OBJECT
public:
    explicit QTextPictureLabel(QWidget *parent = nullptr);
    explicit QTextPictureLabel(const QString &text, QWidget *parent = nullptr);

    // On: the label fills its own ground (the window colour of its
    // palette) whenever no style sheet applies, so that its pictures are
    // whole. Off: the label leaves its ground to its parent; the default.
    void setFillsOwnGround(bool on);

    // Whether the next paint comes from a kept picture (tests).
    bool isPictured() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Everything but the text that the picture depends on.
    struct Look {
        QSize size;
        QRect contents;
        qreal ratio = 1.0;
        qint64 palette = 0;
        int colorGroup = 0;
        QPalette::ColorRole groundRole = QPalette::Window;
        QPalette::ColorRole textRole = QPalette::WindowText;
        QFont font;
        int alignment = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool enabled = true;
        const QStyle *style = nullptr;
        bool operator==(const Look &o) const;
    };
    bool styleSheetApplies() const;
    void applyGround();
    // The picture of the current text, drawn now if need be; null when the
    // label is not pictured.
    const QPixmap *textPicture();

    bool m_fillsOwnGround = false;
    // Whether m_checkedStyle is a style sheet's style; null: not asked yet.
    mutable const QStyle *m_checkedStyle = nullptr;
    mutable bool m_sheetStyle = false;
    Look m_look;
    // The pictures drawn under m_look, by text; empty: none.
    QHash<QString, QPixmap> m_pictures;
};

#endif // QTEXTPICTURELABEL_H
