/*
 * Streams through an XML file once and collects the name attributes of two kinds of element into
 * two lists.
 */
#include "text/qluasyntaxproperties.h"

#include "core/qxmlparser.h"

#include <QFile>

QLuaSyntaxProperties::QLuaSyntaxProperties() = default;

bool QLuaSyntaxProperties::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser parser(&file);
    if (!parser.readNextElement("syntax"))
        return false;
    // An XML error ends the loop just as the end of the file does.
    while (!parser.reader.atEnd() && !parser.reader.hasError()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        // The view is good only until the reader moves on, whereas toString() below makes copies;
        // an element without the attribute adds an empty string.
        const QStringView name = parser.reader.name();
        if (name == QLatin1String("function"))
            functions.append(parser.reader.attributes().value(QLatin1String("name")).toString());
        else if (name == QLatin1String("class"))
            classes.append(parser.reader.attributes().value(QLatin1String("name")).toString());
    }
    parser.showError();
    return true;
}
