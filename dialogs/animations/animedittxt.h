#ifndef ANIMEDITTXT_H
#define ANIMEDITTXT_H

#include <QDialog>

#include <memory>

class QPushButton;
class QSyntaxTextEditor;
class QTextEditor;

// A window that edits one animation's text with the AIR file's highlighting;
// "Apply" hands the whole text to its owner, which decides what it becomes.
// The window checks nothing: text with errors is handed over as it stands.
class AnimEditTxt : public QDialog
{
    Q_OBJECT
public:
    explicit AnimEditTxt(QWidget *parent);
    ~AnimEditTxt() override;

    // Replaces the whole text and its undo history.
    void setText(const QString &text);
    QString text() const;
    QSyntaxTextEditor *document() const { return m_document.get(); }
    QTextEditor *editor() const { return m_editor; }
    void retranslate();

signals:
    void updateFromText(const QString &text);

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    std::unique_ptr<QSyntaxTextEditor> m_document;
    QTextEditor *m_editor;
    QPushButton *m_apply;
    QPushButton *m_close;
};

#endif // ANIMEDITTXT_H
