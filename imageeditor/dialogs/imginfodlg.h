#ifndef IMGINFODLG_H
#define IMGINFODLG_H

#include <QDialog>
#include <QImage>
#include <QSize>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

// Asks for the colour mode and size of a new or existing picture. It changes
// nothing; the caller reads values() after the dialog was accepted.
class ImgInfoDlg : public QDialog
{
    Q_OBJECT

public:
    struct Values
    {
        QImage::Format format; // ARGB32 for RGBA, else Indexed8
        int width;
        int height;
    };

    // format: the canvas's colour mode, 0 indexed and 1 RGBA.
    ImgInfoDlg(QWidget *parent, int format, QSize size);

    Values values() const;

    QComboBox *fmt;
    QSpinBox *wid;
    QSpinBox *hei;
    QDialogButtonBox *buttonBox;

private:
    void retranslateUi();

    QLabel *label;
    QLabel *label_2;
    QLabel *label_3;
};

#endif // IMGINFODLG_H
