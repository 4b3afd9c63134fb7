/*
 * Writes a choice field's values and titles as two XML attributes.
 */
#include "snippets/qcombosnipfield.h"

QString QComboSnipField::attributes() const
{
    // Both texts go into one arg call, so a "%2" within the values is not taken for the second
    // place.
    return QStringLiteral("value=\"%1\" value_title=\"%2\"").arg(xmlEscaped(m_values, true), xmlEscaped(m_titles, true));
}
