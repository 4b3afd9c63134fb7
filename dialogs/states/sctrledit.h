#ifndef SCTRLEDIT_H
#define SCTRLEDIT_H

#include <QDialog>

#include <memory>

class QMugenSyntaxProcessor;
class QTextDocument;
class QTextEditor;

// "State controller": a fixed-size window in which one state-controller
// template is written or changed. The highlighter marks no errors, since a
// template is a fragment whose trigger and values the user fills in later.
// The caller configures and reads the editor; the window saves nothing.
class SCtrlEdit : public QDialog
{
    Q_OBJECT
public:
    SCtrlEdit(QWidget *parent, const QString &text);
    ~SCtrlEdit() override;

    QTextEditor *editor() const { return m_editor; }

    // Runs the window modally on *text with the text workspace's code
    // settings; true with *text replaced by the editor's text on OK, false
    // (text untouched) on Cancel or when closed. Null text edits nothing.
    static bool edit(QWidget *parent, QString *text);

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    QTextEditor *m_editor;
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<QMugenSyntaxProcessor> m_highlighter;
};

#endif // SCTRLEDIT_H
