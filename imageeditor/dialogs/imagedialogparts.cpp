/*
 * Small factories that create a child widget, name it and set it up. The parent passed in owns the
 * result, so callers don't delete it.
 */
#include "dialogs/imagedialogparts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QSpinBox *makeSizeBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The spin box clamps values to this range: setting 0 gives 1, and setting 70000 gives 65535.
    box->setRange(1, 65535);
    return box;
}

QDialogButtonBox *makeButtonBox(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->setOrientation(Qt::Horizontal);
    box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
