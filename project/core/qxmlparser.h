#ifndef QXMLPARSER_H
#define QXMLPARSER_H

#include <QObject>
#include <QXmlStreamReader>

class QFile;
class QIODevice;

// The one way the program walks its XML data files, so that every loader
// reports a broken file with the same box. Loaders use `reader` directly for
// names, attributes, element text and the end test; `token` is the kind of the
// token read last. The parser owns neither the device nor the text.
class QXmlParser : public QObject
{
    Q_OBJECT
public:
    // The device must stay open for the parser's lifetime.
    explicit QXmlParser(QIODevice *device);
    explicit QXmlParser(const QString &text);

    // Opens file for reading. False with damage cleared when there is no
    // such file; false with damage saying why when it is there but is not a
    // regular file or cannot be read. damage may be null.
    static bool openFile(QFile &file, QString *damage);

    // Reads on to the next start element; true when its name is exactly
    // `name`. On another name the reader stays on that element.
    bool readNextElement(const char *name);
    void readNext();
    // Shows the reader's error, if it holds one, in an "XML Error" box.
    void showError();
    // The text showError shows; empty when the reader holds no error. With
    // withFile false, the file's name is left out (for a message that names
    // the file already).
    QString errorText(bool withFile = true) const;

    QXmlStreamReader reader;
    QXmlStreamReader::TokenType token = QXmlStreamReader::NoToken;
};

#endif // QXMLPARSER_H
