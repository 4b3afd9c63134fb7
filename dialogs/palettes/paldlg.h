#ifndef PALDLG_H
#define PALDLG_H

#include "core/qsubitem.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;

// The palette rule an edited image follows when it replaces a sprite's image.
struct QPaletteChoice
{
    int group = 0;
    int index = 0;
    // A QSpritePaletteMode: 1 own palette, 2 adapt the image, 3 exchange.
    quint32 paletteMode = 1;
    bool reversed = false;
};

// Asks which palette rule applies when an image's colours differ from its
// sprite's palette. "Ignore" rejects the dialog; OK accepts it.
class PalDlg : public QDialog
{
    Q_OBJECT

public:
    PalDlg(QWidget *parent, QSubItem palette);
    ~PalDlg() override;

    // The group and index are read even while their boxes are disabled.
    QPaletteChoice values() const;
    QDialogButtonBox *buttonBox() const { return m_buttons; }

public slots:
    // Group and index matter only from the second rule on.
    void on_pal_currentIndexChanged(int position);
    void clicked(QAbstractButton *button);

private:
    QCheckBox *m_reversed;
    QComboBox *m_rule;
    QSpinBox *m_group;
    QSpinBox *m_index;
    QDialogButtonBox *m_buttons;
};

#endif // PALDLG_H
