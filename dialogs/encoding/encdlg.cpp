#include "encoding/encdlg.h"

#include "core/qtextcodeclist.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

EncDlg::EncDlg(QWidget *parent, int codePage)
    : QDialog(parent)
    , m_codePage(new QComboBox(this))
{
    setWindowTitle(tr("Encoding"));
    m_codePage->setObjectName(QStringLiteral("codePage"));
    const int count = qMax(1, QTextCodecList::count());
    for (int i = 0; i < count; ++i) {
        const QString name = QTextCodecList::name(i);
        m_codePage->addItem(i == 0 || name.isEmpty() ? tr("System") : name);
    }
    m_codePage->setCurrentIndex(codePage >= 0 && codePage < count ? codePage : -1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_codePage);
    layout->addWidget(buttons);
    adjustSize();
}

int EncDlg::codePage() const
{
    return m_codePage->currentIndex();
}

int EncDlg::ask(QWidget *parent, int codePage)
{
    EncDlg dialog(parent, codePage);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.codePage();
}
