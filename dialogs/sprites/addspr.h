#ifndef ADDSPR_H
#define ADDSPR_H

#include "core/qsubitem.h"

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The add command's choices, as the dialog's controls hold them.
struct QAddSpriteOptions
{
    int axisX = 0;
    int axisY = 0;
    int group = 0;
    int index = 0;
    int paletteGroup = 1;
    int paletteIndex = 1;
    uint paletteMode = 1;    // QSpritePaletteMode: 1 own, 2 adapt, 3 swap
    bool oneIncrement = true; // false: numbers step by 10
    quint8 axisPosition = 0; // 0 none; 1..9 in reading order (top-left .. bottom-right)
    quint8 cropMode = 0;     // 0 none, 1 before the axis is placed, 2 after
    bool reversed = false;
};

// Asks how sprites added from image files are numbered, where their axis
// goes, which palette rule applies and whether they are cropped. Changes
// nothing itself.
class AddSpr : public QDialog
{
    Q_OBJECT
public:
    // axis.x() == 65535 turns on the bottom-centre position.
    AddSpr(QWidget *parent, QSubItem palette, QPoint axis);

    QAddSpriteOptions values() const;

    QSpinBox *groupBox() const { return m_group; }
    QSpinBox *indexBox() const { return m_index; }
    QRadioButton *tenIncrement() const { return m_tenInc; }
    QComboBox *paletteChoice() const { return m_pal; }
    QComboBox *cropChoice() const { return m_crop; }
    QToolButton *axisButton(int i) const { return m_axis[i]; }
    QSpinBox *axisXBox() const { return m_x; }
    QSpinBox *axisYBox() const { return m_y; }

private slots:
    void axisToggled(bool on);
    void paletteChanged(int position);

private:
    QSpinBox *m_group;
    QSpinBox *m_index;
    QRadioButton *m_oneInc;
    QRadioButton *m_tenInc;
    QToolButton *m_axis[9];
    QSpinBox *m_x;
    QSpinBox *m_y;
    QCheckBox *m_reversed;
    QComboBox *m_pal;
    QSpinBox *m_palGroup;
    QSpinBox *m_palIndex;
    QComboBox *m_crop;
    bool m_guard = true;
};

#endif // ADDSPR_H
