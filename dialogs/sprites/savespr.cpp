#include "sprites/savespr.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const quint32 versionWords[3] = {0x01000100, 0x02000000, 0x02000100};

} // namespace

SaveSpr::SaveSpr(QWidget *parent, quint32 version)
    : QDialog(parent)
{
    setWindowTitle(tr("Format"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(400, 200);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose the format to be saved:"), this));
    const QString names[3] = {tr("M.U.G.E.N. Beta"), tr("M.U.G.E.N. 1.0"), tr("M.U.G.E.N. 1.1")};
    const QString notes[3] = {tr("8 bits only, other formats will be converted to 8 bits"),
                              tr("5 / 8 bits, other formats will be converted to 8 bits"),
                              tr("5 / 8 / 24 / 32 bits, other formats will be converted to 24 bits")};
    for (int i = 0; i < 3; ++i) {
        m_choices[i] = new QRadioButton(names[i], this);
        layout->addWidget(m_choices[i]);
        auto *note = new QLabel(notes[i], this);
        note->setWordWrap(i == 0);
        note->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(note);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const int preset = version == versionWords[0] ? 0 : version == versionWords[1] ? 1 : 2;
    m_choices[preset]->setChecked(true);
    adjustSize();
}

quint32 SaveSpr::version() const
{
    if (m_choices[0]->isChecked())
        return versionWords[0];
    if (m_choices[1]->isChecked())
        return versionWords[1];
    return versionWords[2];
}

quint32 SaveSpr::ask(QWidget *parent, quint32 version)
{
    SaveSpr dialog(parent, version);
    return dialog.exec() == QDialog::Accepted ? dialog.version() : 0;
}
