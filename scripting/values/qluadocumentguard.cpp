#include "values/qluadocumentguard.h"

#include "values/qluatextresources.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTextDocument>
#include <QVariant>
#include <QWhatsThis>

#include <cstring>

namespace {

// A document whose every resource the program answers. Qt asks a
// document's parent for a resource before anything else and reads no file
// for a document whose parent is a document; as a parent this one answers
// for the document it holds, as a document of its own for what it reads.
class ProgramAnsweredDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override { return luaInlineResource(type, name); }
};

// Whether object is the text control a label lays its text out with (Qt
// makes one for a label whose text is rich or may be selected).
bool isLabelTextControl(const QObject *object)
{
    return object && std::strcmp(object->metaObject()->className(), "QWidgetTextControl") == 0
           && qobject_cast<const QLabel *>(object->parent());
}

// The "what's this" text Qt would show for a help event at pos of widget: an
// item's or a header section's under an item view's viewport, a tab's, or
// the widget's own. Empty when Qt would show none there.
QString whatsThisAt(QWidget *widget, const QPoint &pos)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget()); view && view->viewport() == widget) {
        if (auto *header = qobject_cast<QHeaderView *>(view)) {
            const int section = header->logicalIndexAt(pos);
            if (section < 0 || !header->model())
                return QString();
            return header->model()->headerData(section, header->orientation(), Qt::WhatsThisRole).toString();
        }
        return view->indexAt(pos).data(Qt::WhatsThisRole).toString();
    }
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        const int tab = tabs->tabAt(pos);
        if (tab >= 0 && !tabs->tabWhatsThis(tab).isEmpty())
            return tabs->tabWhatsThis(tab);
    }
    return widget->whatsThis();
}

// Sees every event of the application: a document given to a label's text
// control is handed over as Qt makes it (its first child, the layout Qt gives
// it before any text, is added while it is new and empty), and a "what's
// this" that might be rich is shown as its text reads.
class TextDocumentGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            handOver(object);
            return false;
        case QEvent::WhatsThis:
            if (!object->isWidgetType())
                return false;
            {
                auto *widget = static_cast<QWidget *>(object);
                const auto *help = static_cast<QHelpEvent *>(event);
                return showWhatsThis(widget, whatsThisAt(widget, help->pos()), help->globalPos());
            }
        case QEvent::KeyPress:
            if (!object->isWidgetType())
                return false;
            {
                // Shift+F1 shows a widget's own "what's this" at its cursor.
                const auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() != Qt::Key_F1 || !(key->modifiers() & Qt::ShiftModifier))
                    return false;
                auto *widget = static_cast<QWidget *>(object);
                const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
                return showWhatsThis(widget, widget->whatsThis(), widget->mapToGlobal(at));
            }
        default:
            return false;
        }
    }

private:
    void handOver(QObject *object)
    {
        if (m_handing)
            return;
        auto *document = qobject_cast<QTextDocument *>(object);
        if (!document || dynamic_cast<ProgramAnsweredDocument *>(document) || !isLabelTextControl(document->parent()))
            return;
        m_handing = true;
        // The new parent is the control's, so the document still goes with
        // the control; the control keeps its own pointer to the document.
        document->setParent(new ProgramAnsweredDocument(document->parent()));
        m_handing = false;
    }

    // Shows text for widget in place of Qt when it might be rich; false
    // (Qt goes on) otherwise.
    static bool showWhatsThis(QWidget *widget, const QString &text, const QPoint &globalPos)
    {
        if (text.isEmpty() || !Qt::mightBeRichText(text))
            return false;
        QWhatsThis::showText(globalPos, luaShownWhatsThis(text), widget);
        return true;
    }

    bool m_handing = false;
};

} // namespace

void luaGuardTextDocuments()
{
    static QPointer<TextDocumentGuard> guard;
    // Labels are widgets: a program without widgets has none to guard.
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (guard || !application)
        return;
    guard = new TextDocumentGuard(application);
    application->installEventFilter(guard);
    // Labels made before (a tool tip's may be shown again for a script's
    // tip) hand their documents over now.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (!qobject_cast<QLabel *>(widget))
            continue;
        for (QObject *child : widget->children()) {
            if (!isLabelTextControl(child))
                continue;
            for (QObject *document : child->children()) {
                if (qobject_cast<QTextDocument *>(document) && !dynamic_cast<ProgramAnsweredDocument *>(document))
                    document->setParent(new ProgramAnsweredDocument(child));
            }
        }
    }
}

QString luaShownWhatsThis(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    ProgramAnsweredDocument document;
    document.setUndoRedoEnabled(false);
    document.setHtml(text);
    QString plain = document.toPlainText();
    plain.remove(QChar::ObjectReplacementCharacter);
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}
