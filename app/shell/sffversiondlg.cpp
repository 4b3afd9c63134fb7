/*
 * Builds a small dialog from a table that pairs each version word with its label. The word travels
 * as the item's data, so version() reads it back without depending on the row or the translated
 * text.
 */
#include "shell/sffversiondlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const struct {
    quint32 version;
    const char *text;
} formats[] = {
    {0x01000100, "SFF 1.01 (M.U.G.E.N. 1.0 and older)"},
    {0x02000000, "SFF 2.00 (M.U.G.E.N. 1.0)"},
    {0x02000100, "SFF 2.01 (M.U.G.E.N. 1.1)"},
};

} // namespace

SffVersionDlg::SffVersionDlg(QWidget *parent, quint32 version)
    : QDialog(parent)
    , m_versions(new QComboBox(this))
{
    setObjectName(QStringLiteral("SffVersionDlg"));
    setWindowTitle(tr("Save sprites"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose the SFF version to save:"), this));
    for (const auto &format : formats) {
        m_versions->addItem(tr(format.text), format.version);
        // The combo box selects its first item by itself, so a version without a match stays on
        // 1.01. For 0x02000100 the third item has just been added, and index 2 is chosen.
        if (format.version == version)
            m_versions->setCurrentIndex(m_versions->count() - 1);
    }
    layout->addWidget(m_versions);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

quint32 SffVersionDlg::version() const
{
    return m_versions->currentData().toUInt();
}
