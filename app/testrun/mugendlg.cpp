/*
 * Edits one engine entry through plain text fields that are filled on construction and read back
 * by engine(). The browse buttons and the list of usual lines only write into those fields, so
 * typed and picked values are treated alike. Their slots are connected by object name, which ties
 * the names given to the widgets to the names of the slots. accept() stands between OK and
 * closing, and checks the fields first.
 */
#include "testrun/mugendlg.h"

#include "core/quserprompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton *browseButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setMaximumWidth(50);
    // In a dialog a push button is auto-default, so Enter in a field could open a file dialog
    // instead of pressing OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Position links these lines to the labels added to the combo box in the constructor: entry 4, KFM
// vs KFM on the current stage, writes "kfm kfm -s %0". Insert, remove or reorder in both places
// together.
QStringList MugenDlg::presetParameters()
{
    return {QStringLiteral("%0 %0"),         QStringLiteral("%0 %0 -p2.ai 1"),
            QStringLiteral("%0 kfm"),        QStringLiteral("%0 kfm -p2.ai 1"),
            QStringLiteral("kfm kfm -s %0"), QStringLiteral("-r %0"),
            QStringLiteral("kfm kfm -r %0")};
}

MugenDlg::MugenDlg(QWidget *parent, const MugenEntry *engine)
    : QDialog(parent)
{
    setWindowTitle(tr("M.U.G.E.N."));
    resize(380, 232);
    setMinimumSize(320, 182);

    auto *grid = new QGridLayout(this);

    m_name = lineEdit(this, "mugenName");
    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);

    // A path typed or picked with the button beside it.
    auto fileRow = [this, grid](int row, const QString &label, const char *editName, const char *buttonName) {
        // The edit is returned for the caller to keep, while the button is found again only
        // through its object name.
        QLineEdit *edit = lineEdit(this, editName);
        auto *line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(browseButton(this, buttonName));
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addLayout(line, row, 1);
        return edit;
    };
    // These button names must match on_pushButton_clicked() and on_pushButton_2_clicked();
    // renaming one side alone leaves the button without an effect.
    m_executable = fileRow(1, tr("Executable:"), "mugenExe", "pushButton");
    m_icon = fileRow(2, tr("\u00cdcone:"), "mugenIcon", "pushButton_2");

    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("comboBox"));
    m_presets->addItems({tr("Current char vs current char"), tr("Current char vs current char AI"),
                         tr("Current char vs KFM"), tr("Current char vs KFM AI"),
                         tr("KFM vs KFM on current Stage"), tr("Current motif"),
                         tr("KFM vs KFM on current motif")});
    m_parameters = lineEdit(this, "mugenParams");
    // Equals the line of the first preset, which the combo box shows at the start, because the
    // preset slot is not connected yet and does not write it.
    m_parameters->setText(QStringLiteral("%0 %0"));
    m_parameters->setToolTip(tr("%0: the current project; %1, %2 and so on: the open projects in tab order; "
                                "%exe: the executable, when the line begins with a launcher (\"wine %exe %0 %0\")."));
    auto *paramRow = new QHBoxLayout;
    // The line is what matters; the list of usual lines only fills it.
    m_presets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width follows ten characters instead of the longest label, which
    // leaves the row's spare width to the parameter line.
    m_presets->setMinimumContentsLength(10);
    paramRow->addWidget(m_presets);
    paramRow->addWidget(m_parameters, 1);
    grid->addWidget(new QLabel(tr("Parameters:"), this), 3, 0);
    grid->addLayout(paramRow, 3, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // accept() is virtual, so this connection to the base class's function still runs the check in
    // MugenDlg::accept().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);

    if (engine) {
        m_name->setText(engine->name);
        m_executable->setText(engine->executable);
        m_icon->setText(engine->icon);
        m_parameters->setText(engine->parameters);
    }

    // Connected last: filling the list selects its first entry, which must
    // not write over the installation's own line.
    QMetaObject::connectSlotsByName(this);
}

MugenEntry MugenDlg::engine() const
{
    // Filled by position: the parameters come before the icon, unlike the order of the rows on
    // screen. Texts are returned as typed, with any blanks around them.
    return {m_name->text(), m_executable->text(), m_parameters->text(), m_icon->text()};
}

// Looks for the first missing field only, the name before the executable, so the user gets one
// message at a time and the focus lands on the field it speaks of.
void MugenDlg::accept()
{
    // Blanks alone name nothing either.
    QLineEdit *missing = nullptr;
    QString why;
    if (m_name->text().trimmed().isEmpty()) {
        missing = m_name;
        why = tr("Give the M.U.G.E.N. a name: it tells it apart in the list and when a test run asks which one to "
                 "start.");
    } else if (m_executable->text().trimmed().isEmpty()) {
        missing = m_executable;
        why = tr("Choose the M.U.G.E.N. executable: a test run starts it.");
    }
    if (missing) {
        QUserPrompt::instance()->warning(tr("M.U.G.E.N."), why);
        missing->setFocus(Qt::OtherFocusReason);
        // Returning without the base call keeps the dialog open with everything typed so far.
        return;
    }
    QDialog::accept();
}

void MugenDlg::on_pushButton_clicked()
{
    // Any program will do: a native engine has no ".exe", and a Windows
    // engine started through a launcher still is one.
#ifdef Q_OS_WIN
    const QString filter = tr("M.U.G.E.N. executable (*.exe);;All files (*)");
#else
    const QString filter = tr("All files (*);;M.U.G.E.N. executable (*.exe)");
#endif
    const QString path = QUserPrompt::instance()->openFileName(tr("M.U.G.E.N. executable"), QString(), filter);
    // An empty path means that no file was chosen, and the present text stays.
    if (!path.isEmpty())
        m_executable->setText(path);
}

void MugenDlg::on_comboBox_currentIndexChanged(int index)
{
    const QStringList lines = presetParameters();
    // The index is -1 when the combo box has no current entry; the parameter line is then left
    // alone.
    if (index >= 0 && index < lines.size())
        m_parameters->setText(lines.at(index));
}

void MugenDlg::on_pushButton_2_clicked()
{
    const QString path = QUserPrompt::instance()->openFileName(
            tr("M.U.G.E.N. icon"), QString(), tr("Portable Network Graphic (*.png)"));
    if (!path.isEmpty())
        m_icon->setText(path);
}
