#ifndef EXPHTMLDLG_H
#define EXPHTMLDLG_H

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProject;
class QTableView;
class QCommandsList;

// Prepares and writes a character's web page: a layout from the layouts
// folder filled with the DEF's information, the texts given here, the
// portraits, the palette previews and the chosen commands with pictures of
// their notation; the pictures go to an "images" folder beside the page.
class ExpHtmlDlg : public QDialog
{
    Q_OBJECT
public:
    // project: not owned; null gives an empty command table and no export.
    // layoutsFolder: where the layouts are; empty: "layouts" in the program
    // folder.
    ExpHtmlDlg(QWidget *parent, QProject *project, const QString &layoutsFolder = QString());
    ~ExpHtmlDlg() override;

    QCommandsList *commandsModel() const { return m_commands; }
    // The layout file chosen in the list, under its own name on disk; empty
    // when the list is empty.
    QString layoutPath() const;

    // Writes the page at path and its images. False when the layout cannot be
    // read, the images folder cannot be made or the page cannot be written;
    // error then says why (a page that existed stays as it was). Pictures
    // that could not be written are listed in failedImages, and a preview
    // that was not written is left out of the page.
    bool exportPage(const QString &path, QString *error, QStringList *failedImages);

public slots:
    // OK: asks the page's file name and writes it; the dialog closes only
    // once the page is written (a problem is said and the dialog stays).
    void on_buttonBox_accepted();

private:
    void fillLayouts();
    QString commandList() const;

    QPointer<QProject> m_project;
    QString m_layoutsFolder;
    QComboBox *m_layout;
    QLabel *m_mailLabel;
    QLineEdit *m_mail;
    QLabel *m_siteLabel;
    QLineEdit *m_site;
    QLineEdit *m_title;
    QLabel *m_textLabel;
    QPlainTextEdit *m_text;
    QCheckBox *m_hline;
    QCheckBox *m_bold;
    QLabel *m_commandsLabel;
    QTableView *m_table;
    QDialogButtonBox *m_buttons;
    QCommandsList *m_commands;
};

#endif // EXPHTMLDLG_H
