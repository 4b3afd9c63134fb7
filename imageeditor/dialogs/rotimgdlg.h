#ifndef ROTIMGDLG_H
#define ROTIMGDLG_H

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

// Asks for a rotation angle in degrees (-360 to 360, not reduced to one turn)
// and a filter: nearest neighbour, bilinear, EPX or HQ.
class RotImgDlg : public QDialog
{
    Q_OBJECT

public:
    struct Values
    {
        float angle; // degrees, as shown
        int filter;  // the scaleImage filter number: 0, 1, 2 or 4
    };

    explicit RotImgDlg(QWidget *parent);

    Values values() const;

    QDoubleSpinBox *angle;
    QComboBox *filter;
    QDialogButtonBox *buttonBox;

private:
    void retranslateUi();

    QLabel *label;
    QLabel *label_2;
};

#endif // ROTIMGDLG_H
