#ifndef IMAGEDIALOGPARTS_H
#define IMAGEDIALOGPARTS_H

class QDialog;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QWidget;

// Widgets the image dialogs share, each named for lookups by object name.
QLabel *makeLabel(QWidget *parent, const char *name);
// A side of a picture: 1 to 65535.
QSpinBox *makeSizeBox(QWidget *parent, const char *name);
// OK and Cancel, wired to the dialog's accept() and reject().
QDialogButtonBox *makeButtonBox(QDialog *dialog);

#endif // IMAGEDIALOGPARTS_H
