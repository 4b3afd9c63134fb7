#ifndef IMGRESIZEDLG_H
#define IMGRESIZEDLG_H

#include <QDialog>
#include <QSize>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

// Asks for a new picture size (1 to 65535 a side) and one of the six scaling
// filters, whose list position is the scaleImage filter number.
class ImgResizeDlg : public QDialog
{
    Q_OBJECT

public:
    struct Values
    {
        QSize size;
        int filter; // 0 to 5
    };

    ImgResizeDlg(QWidget *parent, QSize size);

    Values values() const;

    QSpinBox *iW;
    QSpinBox *iH;
    QComboBox *filter;
    QDialogButtonBox *buttonBox;

private:
    void retranslateUi();

    QLabel *label;
    QLabel *label_2;
    QLabel *label_3;
};

#endif // IMGRESIZEDLG_H
