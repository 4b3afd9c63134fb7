#ifndef SNIPDLG_H
#define SNIPDLG_H

#include "snippets/qcombosnipfield.h"
#include "snippets/qregularsnipfield.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <vector>

class QListWidget;
class QMugenSyntaxProcessor;
class QPlainTextEdit;
class QSnippetManager;
class QTextDocument;

// The code snippet editor: the code, its fields, saving as a snippet file and
// a preview of the field dialog. A new snippet starts from code; an existing
// one only from its file.
class SnipDlg : public QDialog
{
    Q_OBJECT
public:
    // path empty: a new snippet of code; otherwise the snippet file to edit
    // (code unused).
    SnipDlg(QWidget *parent, QSnippetManager *manager, const QString &code, const QString &path);
    ~SnipDlg() override;

    // The snippet file text of the current fields and code.
    QString toXml() const;
    // The exact layout of a snippet file.
    static QString toXml(const std::vector<std::unique_ptr<QSnipField>> &fields, const QString &code);

    QPlainTextEdit *codeEdit() const { return m_code; }
    void addField(std::unique_ptr<QSnipField> field);
    int fieldCount() const { return int(m_fields.size()); }
    // The file Save writes; empty for a new snippet until one is chosen.
    QString path() const { return m_path; }
    // Whether the file given to edit read as a snippet.
    bool loadedSnippet() const { return m_loaded; }
    // Writes the snippet; false (nothing written) when cancelled or refused.
    bool save();
    // Asks for a ".ts" file and writes the snippet's translation source into
    // it; false (nothing written) when cancelled or the file cannot be written.
    bool saveTranslation();

public slots:
    void on_saveBut_clicked();
    void on_previewBut_clicked();
    void on_saveTSBut_clicked();
    void on_insertBut_clicked();
    void on_add_clicked();
    void on_del_clicked();
    void on_up_clicked();
    void on_down_clicked();

private:
    void load(const QString &path);
    void refreshFields();

    QSnippetManager *m_manager;
    // The code, highlighted as engine language without checks; the
    // processor goes before its document.
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<QMugenSyntaxProcessor> m_highlighter;
    QPlainTextEdit *m_code = nullptr;
    QListWidget *m_fieldList = nullptr;
    std::vector<std::unique_ptr<QSnipField>> m_fields;
    QString m_path;
    QString m_name;
    bool m_loaded = false;
};

#endif // SNIPDLG_H
