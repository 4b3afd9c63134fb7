#include "dialogs/projdlg.h"

#include "engine/qscriptmanager.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QTabWidget>
#include <QVBoxLayout>

ProjDlg::ProjDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjDlg"));
    setWindowTitle(tr("Project template"));
    resize(400, 300);
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_layout->addWidget(m_tabs);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->hide();
    m_layout->addWidget(m_note);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QScriptManager *index = QScriptManager::instance();
    if (!index)
        return;
    QMap<QString, QStringList> folders;
    QStringList loose;
    for (const QString &name : index->scripts(QStringLiteral("project"))) {
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash <= 0 || slash == name.size() - 1) {
            loose.append(name);
            continue;
        }
        folders[name.left(slash)].append(name.mid(slash + 1));
    }
    if (!loose.isEmpty()) {
        m_note->setText(tr("Templates must lie in a folder of their own; not listed: %1")
                            .arg(loose.join(QStringLiteral(", "))));
        m_note->show();
    }

    m_tabs->setCurrentIndex(-1);
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const QString &folder = it.key();
        auto *page = new QWidget;
        page->setWhatsThis(folder);
        auto *pageLayout = new QVBoxLayout(page);
        auto *list = new QListWidget(page);
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        list->setIconSize(QSize(64, 64));
        list->setUniformItemSizes(true);
        list->setWordWrap(true);
        list->setSpacing(8);
        pageLayout->addWidget(list);
        for (const QString &name : it.value()) {
            const QString full = QStringLiteral("project/") + folder + QLatin1Char('/') + name;
            // The picture lies beside the script, wherever the index found it.
            const QFileInfo script(index->filePath(full));
            const QString picture = script.path() + QLatin1Char('/') + name.section(QLatin1Char('/'), -1)
                                    + QStringLiteral(".png");
            auto *item = new QListWidgetItem(QFileInfo::exists(picture) ? QIcon(picture) : QIcon(),
                                             index->translate(name, full), list);
            item->setWhatsThis(name);
        }
        m_tabs->addTab(page, index->translate(folder, QStringLiteral("project")));
    }
}

QString ProjDlg::selectedTemplate() const
{
    QWidget *page = m_tabs->currentWidget();
    if (!page)
        return QString();
    auto *list = page->findChild<QListWidget *>();
    if (!list)
        return QString();
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return QString();
    return page->whatsThis() + QLatin1Char('/') + selected.first()->whatsThis();
}
