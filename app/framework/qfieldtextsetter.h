#ifndef QFIELDTEXTSETTER_H
#define QFIELDTEXTSETTER_H

#include <QComboBox>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QObject>
#include <QSpinBox>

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

// Sets a spin box's value only when it differs: a spin box repaints itself
// and its field on every setValue, even one that changes nothing, and its
// ancestors' background under it with them. Lives as the spin box's child.
class QFieldValueSetter : public QObject
{
    Q_OBJECT
public:
    explicit QFieldValueSetter(QSpinBox *field) : QObject(field), m_spin(field) {}
    explicit QFieldValueSetter(QDoubleSpinBox *field) : QObject(field), m_double(field) {}

public slots:
    void setValue(int value)
    {
        if (m_spin && m_spin->value() != value)
            m_spin->setValue(value);
    }
    // Compared after the spin box's own rounding, so a value it would show
    // the same is not set again.
    void setValue(double value)
    {
        if (!m_double || m_double->value() == value)
            return;
        if (m_double->value() != m_double->valueFromText(m_double->textFromValue(value)))
            m_double->setValue(value);
    }

private:
    QSpinBox *m_spin = nullptr;
    QDoubleSpinBox *m_double = nullptr;
};

#endif // QFIELDTEXTSETTER_H
