#ifndef ADDPAL_H
#define ADDPAL_H

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

// Where new palettes go: a group, the first index, the step between indices
// (1 or 10) and whether the colours are reversed.
struct QAddPaletteOptions
{
    int group = 0;
    int index = 0;
    bool oneIncrement = true;
    bool reversed = false;
};

// Asks a group, a first index and, when allowed, the step and the reversal
// of palettes about to be added. Changes nothing itself.
class AddPal : public QDialog
{
    Q_OBJECT

public:
    AddPal(QWidget *parent, bool showIncrement, bool allowReversed);
    ~AddPal() override;

    // Disabled controls are read as they stand.
    QAddPaletteOptions values() const;
    QDialogButtonBox *buttonBox() const { return m_buttons; }

public slots:
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    QSpinBox *m_group;
    QSpinBox *m_index;
    QRadioButton *m_one;
    QRadioButton *m_ten;
    QCheckBox *m_reversed;
    QDialogButtonBox *m_buttons;
};

#endif // ADDPAL_H
