#ifndef QTEXTCODECLIST_H
#define QTEXTCODECLIST_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

// The program's numbered code pages. Number 0 is "System", the locale's codec;
// numbers 1..count()-1 are the toolkit's codec names in the order it reports
// them (aliases included). Settings and text files store these numbers.
class QTextCodecList
{
public:
    // Fills the list once at start-up; until then only number 0 exists.
    static void init();
    static int count();
    static QString name(int number);
    // The number of the entry with exactly this name; 0 when there is none.
    static int indexOf(const char *name);

    // The text in the code page of that number (0: locale codec), without a
    // byte-order mark for UTF-8.
    static QByteArray encode(const QString &text, int number);

    // The codec to decode `data` with: a definite answer of the charset
    // detector, else the requested code page, else the locale codec; when
    // that codec would lose bytes, the double-byte East Asian page the
    // detector guesses if the data is valid in it, else Windows-1252, which
    // maps every byte.
    static QTextCodec *detect(const QByteArray &data, uint number);
    // The decoded text; `used` (when given) receives the number of the code
    // page that was used, so that the file can be saved the same way.
    static QString decode(const QByteArray &data, uint number, int *used = nullptr);

private:
    static QList<QByteArray> &entries();
};

// Orders file names by the name before a trailing number and then by that
// number, so that sprite9.pcx comes before sprite10.pcx. The extension after
// the number takes no part in the order.
bool naturalFileNameLess(const QString &a, const QString &b);
void sortFileNames(QStringList &names);

#endif // QTEXTCODECLIST_H
