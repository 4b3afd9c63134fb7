#ifndef QFIELDTEXTSETTER_H
#define QFIELDTEXTSETTER_H

#include <QComboBox>
#include <QLineEdit>
#include <QObject>

// Sets a text field's text only when it differs: an editor shows its state on
// every step (a playback tick, the next sprite), and a line edit repaints and
// forgets its undo history on each setText even when nothing changed. Lives as
// the field's child.
class QFieldTextSetter : public QObject
{
    Q_OBJECT
public:
    explicit QFieldTextSetter(QLineEdit *field) : QObject(field), m_field(field) {}
    // An editable combo box: its edit text.
    explicit QFieldTextSetter(QComboBox *field) : QObject(field), m_combo(field) {}

public slots:
    void setText(const QString &text)
    {
        if (m_field) {
            if (m_field->text() != text)
                m_field->setText(text);
        } else if (m_combo && m_combo->currentText() != text) {
            m_combo->setEditText(text);
        }
    }

private:
    QLineEdit *m_field = nullptr;
    QComboBox *m_combo = nullptr;
};

#endif // QFIELDTEXTSETTER_H
