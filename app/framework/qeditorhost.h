#ifndef QEDITORHOST_H
#define QEDITORHOST_H

class QString;

// What the editing objects may ask of the controller without knowing it.
class QEditorHost
{
public:
    virtual ~QEditorHost();
    // Makes the editor of that index current (a full editor switch).
    virtual void setCurrentEditor(int index) = 0;
    // Makes the side editor of that index current; 4 hides the right panel.
    virtual void setCurrentExtraEditor(int index) = 0;
    // Fills one of the four status-bar text fields (0 to 3).
    virtual void setStatusText(int index, const QString &text) = 0;

    // The host in force; null while there is none.
    static QEditorHost *instance();
    static void setInstance(QEditorHost *host);
};

#endif // QEDITORHOST_H
